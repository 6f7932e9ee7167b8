// Visual controls: TControl, the base of everything on a form, and TWinControl, a control
// that holds others. Each control stands on one QWidget, which it creates and frees.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes.h"
#include "Graphics.h"

namespace vcl {

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : unsigned {
  ssShift = 0x01,
  ssAlt = 0x02,
  ssCtrl = 0x04,
  ssLeft = 0x08,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40,
};
using TShiftState = unsigned;
// dmAutomatic: pressing the left button starts a drag at once; nothing here accepts drops.
enum TDragMode { dmManual, dmAutomatic };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TWinControl;

class TControl : public TComponent {
 public:
  // `widget` becomes the control's own; it is freed with the control.
  TControl(TComponent* owner, QWidget* widget);
  ~TControl() override;

  QWidget* Widget() const { return widget_; }
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
  void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
  void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
  void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
  virtual void SetBounds(int left, int top, int width, int height);
  int ClientWidth() const { return widget_->width(); }
  int ClientHeight() const { return widget_->height(); }

  // The control's own visibility flag, as the framework keeps it: a control inside a
  // hidden parent is still Visible.
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Shown on the screen: visible, and every parent too.
  bool Showing() const;
  bool Enabled() const { return widget_->isEnabled(); }
  void SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

  // The text of the control (the caption of a label, panel or form, the text of an edit).
  const std::string& Caption() const { return text_; }
  // Compares before it copies: setting the text that is already there costs no allocation.
  void SetCaption(std::string_view caption);
  const std::string& Text() const { return text_; }
  void SetText(std::string_view text) { SetCaption(text); }

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parentFont);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor cursor);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode mode) { dragMode_ = mode; }
  bool Dragging() const { return dragging_; }

  // Marks the control for repainting; the event loop paints it.
  void Invalidate();
  // Paints what is waiting in the control's window now, at most once per display frame;
  // what a frame skips stays waiting for the next Update or the event loop.
  virtual void Update();
  // Invalidate, then Update.
  void Repaint();

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;
  bool BindEvent(std::string_view name, const std::any& handler) override;

 protected:
  // Hooks for the subclasses; the defaults repaint the widget.
  virtual void TextChanged();
  virtual void FontChanged();
  virtual void ColorChanged();
  // Handles a mouse event of the widget; returns true when the widget must not see it.
  // The default gives the framework's drag, mouse events and click (on release over the
  // control after a press on it).
  virtual bool MouseEvent(QEvent* event);
  virtual void Click();
  void ApplyFont();

 private:
  class EventBridge;
  friend class TWinControl;

  QPointer<QWidget> widget_;
  std::unique_ptr<EventBridge> bridge_;
  TWinControl* parent_ = nullptr;
  std::string text_;
  TFont font_;
  bool parentFont_ = true;
  TColor color_ = clBtnFace;
  TCursor cursor_ = crDefault;
  TAlign align_ = alNone;
  TDragMode dragMode_ = dmManual;
  bool visible_ = true;
  bool inheritingFont_ = false;
  bool dragging_ = false;
  bool pressed_ = false;
};

class TWinControl : public TControl {
 public:
  using TControl::TControl;
  ~TWinControl() override;

  // The controls whose parent this is, in the order they were given it.
  const std::vector<TControl*>& Controls() const { return controls_; }

  // Whether the children draw sunken 3-D borders (true) or flat single lines (false); a
  // child with ParentCtl3D follows its parent.
  bool Ctl3D() const;
  void SetCtl3D(bool ctl3D) {
    ctl3D_ = ctl3D;
    parentCtl3D_ = false;
  }
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool parentCtl3D) { parentCtl3D_ = parentCtl3D; }

  // The place in its parent's keyboard focus chain: Tab moves from lower to higher.
  int TabOrder() const { return tabOrder_; }
  void SetTabOrder(int tabOrder);
  void SetFocus() { Widget()->setFocus(Qt::OtherFocusReason); }

  // Lays out the children that have an alignment; runs whenever this control is resized.
  void AlignControls();

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;

 protected:
  // Children whose font follows this one get the new font.
  void FontChanged() override;

 private:
  friend class TControl;
  // Chains the children's widgets in Qt's focus order by their TabOrder.
  void ApplyTabOrder();
  std::vector<TControl*> controls_;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  int tabOrder_ = -1;
};

}  // namespace vcl
