#include "Dialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "Forms.h"
#include "SystemText.h"
#include "WindowFrame.h"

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
  PrepareBox(box, BoxOwner());
  PlaceBox(box);
  box.exec();
  for (const auto& entry : kButtons)
    if (box.clickedButton() == box.button(entry.button)) return entry.result;
  return mrCancel;
}

void PrepareBox(QDialog& box, QWidget* owner) {
  // A box that could be minimised would leave its modal owner taking no input, with nothing
  // on the screen to bring it back.
  box.setParent(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Styles give the standard buttons (OK, Cancel) icons of their own.
  for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) button->setIcon(QIcon());
}

QWidget* BoxOwner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  TForm* main = Application != nullptr ? Application->MainForm() : nullptr;
  return main != nullptr && main->Widget()->isVisible() ? main->Widget() : nullptr;
}

int MinimumBoxWidth(const QString& title) {
  // A usual title bar at 96 pixels per inch: a bold 8-point face, and square buttons of
  // about 24 pixels with the icon as wide as one of them, inside margins of 16 on each side.
  constexpr int kButtonWidth = 24;
  constexpr int kIconAndButtons = 4;
  constexpr int kMargins = 2 * 16;
  QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
  font.setBold(true);
  if (font.pixelSize() > 0)
    font.setPixelSize(std::max(font.pixelSize(), 11));
  else
    font.setPointSizeF(std::max(font.pointSizeF(), 8.0));
  return QFontMetrics(font).horizontalAdvance(title) + kIconAndButtons * kButtonWidth + kMargins;
}

void PlaceBox(QWidget& box, const QWidget* over) {
  const int least = MinimumBoxWidth(box.windowTitle());
  if (auto* message = qobject_cast<QMessageBox*>(&box)) {
    // A message box sizes itself to its layout when shown, so the least width goes into the
    // layout, as an empty item across all its columns.
    if (auto* grid = qobject_cast<QGridLayout*>(message->layout())) {
      const QMargins margins = grid->contentsMargins();
      grid->addItem(new QSpacerItem(least - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                    QSizePolicy::Minimum),
                    0, 0, 1, std::max(1, grid->columnCount()));
    }
  } else {
    box.setMinimumWidth(least);
  }
  box.adjustSize();
  // A box is not resized; a window manager that knows it draws no resize handles for it,
  // which changes the frame it reports.
  box.setFixedSize(box.size());
  QRect area;
  if (over != nullptr && over->isVisible())
    area = over->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    area = screen->geometry();
  if (!area.isValid()) return;
  const QMargins frame = FrameMargins(box);
  const QSize outer = box.size().grownBy(frame);
  MoveFrameTo(box, QPoint(area.x() + (area.width() - outer.width()) / 2,
                          area.y() + (area.height() - outer.height()) / 2));
}

}  // namespace vcl
