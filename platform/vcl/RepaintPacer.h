// Repaints at the pace of the display. A control that changes asks for a repaint here rather
// than of Qt at once; the requests of one display frame (16 ms) reach Qt together, so a run
// that changes a label and pumps the event loop for every file paints at most once a frame,
// and the last change is always painted when its frame comes.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <vector>

namespace vcl {

class RepaintPacer : public QObject {
 public:
  static constexpr std::chrono::milliseconds kFrame{16};
  static RepaintPacer& Instance();

  // The widget is to be repainted: now if a frame is due, else when the next one comes.
  void Invalidate(QWidget* widget);
  // Paints the window's waiting repaints now if a frame is due; false when it is not.
  bool PaintIfFrameDue(QWidget* window);

 private:
  RepaintPacer();
  bool FrameDue() const;
  void Release();

  std::vector<QPointer<QWidget>> waiting_;
  QTimer timer_;
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace vcl
