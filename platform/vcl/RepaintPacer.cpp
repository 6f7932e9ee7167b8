/*
 * Widgets asking for a repaint gather in one list, which is released at once when a frame has
 * passed since the last release, else by a single-shot timer.
 */
#include "RepaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

namespace vcl {

RepaintPacer& RepaintPacer::Instance() {
  static RepaintPacer* pacer = new RepaintPacer;  // lives as long as the toolkit
  return *pacer;
}

RepaintPacer::RepaintPacer() {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { Release(); });
}

bool RepaintPacer::FrameDue() const {
  return std::chrono::steady_clock::now() - lastFrame_ >= kFrame;
}

void RepaintPacer::Invalidate(QWidget* widget) {
  if (std::find(waiting_.begin(), waiting_.end(), widget) == waiting_.end())
    waiting_.emplace_back(widget);
  if (FrameDue()) {
    Release();
  } else if (!timer_.isActive()) {
    // Rounding up keeps the timer from firing early: 10.3 ms left becomes 11. The minimum of 1
    // covers a frame that ended since the check above.
    auto untilNextFrame = std::chrono::ceil<std::chrono::milliseconds>(
        kFrame - (std::chrono::steady_clock::now() - lastFrame_));
    timer_.start(std::max(untilNextFrame, std::chrono::milliseconds(1)));
  }
}

// Hands the waiting repaints to Qt, which paints them when it next handles events.
void RepaintPacer::Release() {
  timer_.stop();
  lastFrame_ = std::chrono::steady_clock::now();
  std::vector<QPointer<QWidget>> waiting;
  // The list is emptied before the updates, so requests made meanwhile wait for the next release.
  // Widgets destroyed while waiting have become null.
  waiting.swap(waiting_);
  for (const QPointer<QWidget>& widget : waiting)
    if (widget) widget->update();
}

bool RepaintPacer::PaintIfFrameDue(QWidget* window) {
  if (!FrameDue()) return false;
  Release();
  QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
  return true;
}

}  // namespace vcl
