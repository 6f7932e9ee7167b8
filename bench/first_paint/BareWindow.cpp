// The first-paint benchmark's peer: a bare Qt 6 frameless 400 x 300 window that paints the
// bitmap it is given, at the given place, and nothing else.
//
//   bare_qt_window BITMAP LEFT TOP
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

namespace {

class BitmapWindow : public QWidget {
 public:
  explicit BitmapWindow(QImage image) : QWidget(nullptr, Qt::FramelessWindowHint), image_(image) {
    setFixedSize(400, 300);
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  QApplication application(argc, argv);
  BitmapWindow window{QImage(QString::fromLocal8Bit(argv[1]))};
  window.move(std::atoi(argv[2]), std::atoi(argv[3]));
  window.show();
  return QApplication::exec();
}
