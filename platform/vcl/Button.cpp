/*
 * Puts a TButton on top of a QPushButton subclass that paints itself in the classic look and
 * leaves pressing, focus and keyboard handling to Qt. The widget reads its control through a back
 * pointer, which the constructor sets right after the widget is made and which painting depends
 * on. Clicks come up from the widget's clicked signal; caption, font and colours go down to it
 * through the control's change hooks.
 */
#include "Button.h"

#include <QPainter>
#include <QPushButton>
#include <QStyleOptionFocusRect>

#include "ControlLook.h"
#include "Published.h"
#include "SystemText.h"

namespace vcl {
namespace {

[[maybe_unused]] const bool kRegistered = [] {
  RegisterComponentClass("TButton",
                         [](TComponent* owner) -> TComponent* { return new TButton(owner); });
  return true;
}();

}  // namespace

class TButton::View : public QPushButton {
 public:
  View() { setFocusPolicy(Qt::StrongFocus); }

  TButton* control = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const bool down = isDown();
    painter.fillRect(rect(), palette().color(QPalette::Button));
    DrawButtonBorder(painter, rect(), !control->Ctl3D(), down);

    QRect label =
        rect().adjusted(kBorderWidth + 1, kBorderWidth + 1, -kBorderWidth - 1, -kBorderWidth - 1);
    // The caption and the focus frame shift with the pressed face, since both use this rectangle.
    if (down) label.translate(1, 1);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(label, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (hasFocus()) {
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = label;
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }
};

TButton::TButton(TComponent* owner) : TWinControl(owner, new View) {
  ButtonView().control = this;
  // The hooks otherwise run on a later change; called here, they give the widget its colours from
  // the start.
  ColorChanged();
  FontChanged();
  QObject::connect(&ButtonView(), &QPushButton::clicked, [this] { Click(); });
}

// The cast relies on the constructor having handed a View to the base.
TButton::View& TButton::ButtonView() const { return *static_cast<View*>(Widget()); }

void TButton::Click() {
  // The push button reports its clicks itself; the framework's click on a mouse release
  // would make a second one.
  if (!inMouseEvent_) TWinControl::Click();
}

bool TButton::MouseEvent(QEvent* event) {
  inMouseEvent_ = true;
  // A release inside the widget makes the base call Click, which the flag silences. The widget
  // gets the same release afterwards, with the flag clear again, and its clicked signal fires
  // OnClick once.
  const bool consumed = TWinControl::MouseEvent(event);
  inMouseEvent_ = false;
  return consumed;
}

void TButton::TextChanged() { ButtonView().setText(FromSystemText(Caption())); }

void TButton::FontChanged() {
  TWinControl::FontChanged();
  ApplyControlPalette(ButtonView(), *this);
}

void TButton::ColorChanged() { ApplyControlPalette(ButtonView(), *this); }

}  // namespace vcl
