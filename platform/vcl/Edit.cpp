/*
 * Keeps the control's Text and a Qt line edit in step, in both directions. Typing reaches SetText
 * through Qt's textChanged signal, and TextChanged carries the control's text back to the line
 * edit and calls OnChange. A comparison in TextChanged stops the two from answering each other.
 */
#include "Edit.h"

#include <QLineEdit>
#include <QPainter>

#include "ControlLook.h"
#include "Forms.h"
#include "Published.h"
#include "SystemText.h"

namespace vcl {
namespace {

[[maybe_unused]] const bool kRegistered = [] {
  RegisterComponentClass("TEdit",
                         [](TComponent* owner) -> TComponent* { return new TEdit(owner); });
  return true;
}();

}  // namespace

class TEdit::View : public QLineEdit {
 public:
  View() {
    setFrame(false);
    setAutoFillBackground(true);
    setContentsMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth);
    setTextMargins(1, 0, 1, 0);
  }

  TEdit* control = nullptr;

 protected:
  // The border is drawn after the line edit has painted itself, or the field's background would
  // cover it.
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    DrawFieldBorder(painter, rect(), !control->Ctl3D(), palette().color(QPalette::Base));
  }
};

TEdit::TEdit(TComponent* owner) : TWinControl(owner, new View) {
  EditView().control = this;
  SetColor(clWindow);
  FontChanged();
  QObject::connect(&EditView(), &QLineEdit::textChanged,
                   [this](const QString& text) { SetText(ToSystemText(text)); });
}

TEdit::View& TEdit::EditView() const { return *static_cast<View*>(Widget()); }

void TEdit::TextChanged() {
  const QString text = FromSystemText(Text());
  // After typing, both texts already agree. Setting the text again would throw the cursor to the
  // end, so a letter typed in the middle of a word would move it.
  if (EditView().text() != text) EditView().setText(text);
  if (OnChange) Application->Dispatch([&] { OnChange(this); });
}

void TEdit::FontChanged() {
  TWinControl::FontChanged();
  ApplyControlPalette(EditView(), *this);
}

void TEdit::ColorChanged() { ApplyControlPalette(EditView(), *this); }

bool TEdit::BindEvent(std::string_view name, const std::any& handler) {
  if (name != "OnChange") return TWinControl::BindEvent(name, handler);
  OnChange = std::any_cast<TNotifyEvent>(handler);
  return true;
}

}  // namespace vcl
