/*
 * Answers screen queries from Qt's primary screen, asked anew at each call, so a QGuiApplication
 * must exist for a real answer.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace os {

int GetSystemMetrics(int index) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 0;
  switch (index) {
    case SM_CXSCREEN:
      return screen->geometry().width();
    case SM_CYSCREEN:
      return screen->geometry().height();
    default:
      return 0;
  }
}

bool SystemParametersInfoA(std::uint32_t action, std::uint32_t, void* value, std::uint32_t) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (action != SPI_GETWORKAREA || screen == nullptr || value == nullptr) return false;
  // RECT's right and bottom lie just outside the area, whereas QRect::right() is left + width - 1:
  // for 1920 pixels from 0, 1920 and not 1919.
  QRect area = screen->availableGeometry();
  *static_cast<RECT*>(value) = {area.left(), area.top(), area.left() + area.width(),
                                area.top() + area.height()};
  return true;
}

}  // namespace os
