// The scale tests' view of a window: its pixels as the screen gets them, and the device
// pixel ratio that the test's environment should give.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstdlib>
#include <string>

// The ratio the run was started for (ctest sets it beside QT_SCALE_FACTOR).
inline int ExpectedPixelRatio() {
  const char* ratio = std::getenv("EXPECTED_DEVICE_PIXEL_RATIO");
  return ratio != nullptr ? std::atoi(ratio) : 1;
}

// The widget painted at the screen's ratio: one image pixel per device pixel.
inline QImage DevicePixels(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
