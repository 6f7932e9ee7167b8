// Answers the next modal message box of the code under test: records its title and text,
// then presses Enter on it, as a user would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <string>

struct SeenBox {
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool otherWindowVisible = false;  // a window of the program other than the box was shown
};

// Arms a timer that answers the next box; `seen` receives what it showed. With `print` the
// box is also written to stderr ("box Warning: text; other windows: 0"), for death tests,
// whose process may end before the test sees `seen`.
inline void AnswerNextBox(SeenBox& seen, bool print = false) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, &seen, print] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen.title = box->windowTitle().toStdString();
    seen.text = box->text().toStdString();
    seen.icon = box->icon();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != box && window->isVisible()) seen.otherWindowVisible = true;
    if (print)
      std::fprintf(stderr, "box %s: %s; other windows: %d\n", seen.title.c_str(), seen.text.c_str(),
                   seen.otherWindowVisible ? 1 : 0);
    timer->stop();
    timer->deleteLater();
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start();
}
