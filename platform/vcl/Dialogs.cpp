#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "SystemText.h"

namespace vcl {

int MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  static constexpr struct {
    const char* title;
    QMessageBox::Icon icon;
  } kTypes[] = {
      {"Warning", QMessageBox::Warning},
      {"Error", QMessageBox::Critical},
      {"Information", QMessageBox::Information},
      {"Confirm", QMessageBox::Question},
  };
  QMessageBox box(kTypes[type].icon, kTypes[type].title, FromSystemText(message));
  box.setWindowModality(Qt::ApplicationModal);
  static constexpr struct {
    TMsgDlgBtnFlag flag;
    QMessageBox::StandardButton button;
    TModalResult result;
  } kButtons[] = {
      {mbYes, QMessageBox::Yes, mrYes},
      {mbNo, QMessageBox::No, mrNo},
      {mbOK, QMessageBox::Ok, mrOk},
      {mbCancel, QMessageBox::Cancel, mrCancel},
  };
  QAbstractButton* first = nullptr;
  for (const auto& entry : kButtons) {
    if ((buttons & entry.flag) == 0) continue;
    QPushButton* button = box.addButton(entry.button);
    if (first == nullptr) first = button;
  }
  if (first != nullptr) box.setDefaultButton(static_cast<QPushButton*>(first));
  if (buttons & mbCancel)
    box.setEscapeButton(QMessageBox::Cancel);
  else if (buttons & mbOK)
    box.setEscapeButton(QMessageBox::Ok);
  box.adjustSize();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    box.move(screen->geometry().center() - box.rect().center());
  box.exec();
  for (const auto& entry : kButtons)
    if (box.clickedButton() == box.button(entry.button)) return entry.result;
  return mrCancel;
}

}  // namespace vcl
