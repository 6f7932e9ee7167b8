// Answers the next modal message box of the code under test: records its title and text,
// then presses Enter on it, as a user would.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <string>

struct SeenBox {
  std::string title;
  std::string text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool otherWindowVisible = false;  // a window of the program other than the box was shown
};

// Arms a timer that answers the next box; `seen` receives what it showed.
inline void AnswerNextBox(SeenBox& seen) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    seen.title = box->windowTitle().toStdString();
    seen.text = box->text().toStdString();
    seen.icon = box->icon();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window != box && window->isVisible()) seen.otherWindowVisible = true;
    timer->stop();
    timer->deleteLater();
    QTest::keyClick(box, Qt::Key_Return);
  });
  timer->start();
}
