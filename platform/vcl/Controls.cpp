/*
 * Ties each control to a Qt widget: geometry, font, cursor and visibility go down to the widget,
 * and its mouse and resize events come back through an event filter. Mouse events pass from the
 * filter to MouseEvent and on to the user's handlers, which run inside Application->Dispatch. Each
 * parent keeps its own list of child controls beside Qt's widget tree, and uses it for alignment,
 * tab order and handing down its font. SetProperty and BindEvent reach the same setters and
 * handlers by name, each class passing unknown names to its base.
 */
#include "Controls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <algorithm>

#include "Forms.h"
#include "RepaintPacer.h"
#include "SysUtils.h"

namespace vcl {
namespace {

TShiftState ShiftStateOf(const QMouseEvent& event) {
  TShiftState shift = 0;
  Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  // On a release Qt leaves the released button out of this set, so OnMouseUp learns of it from its
  // button argument instead.
  Qt::MouseButtons buttons = event.buttons();
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  if (event.type() == QEvent::MouseButtonDblClick) shift |= ssDouble;
  return shift;
}

TMouseButton ButtonOf(const QMouseEvent& event) {
  switch (event.button()) {
    case Qt::RightButton:
      return mbRight;
    case Qt::MiddleButton:
      return mbMiddle;
    default:
      return mbLeft;
  }
}

}  // namespace

// Routes the widget's events to its control.
class TControl::EventBridge : public QObject {
 public:
  explicit EventBridge(TControl& control) : control_(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    // The result tells Qt whether to stop: true keeps the event from the widget, false lets the
    // widget handle it as well.
    if (watched != control_.widget_) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return control_.MouseEvent(event);
      case QEvent::Resize:
        // Only a TWinControl has children to place, and the filter serves plain controls too. The
        // event goes on to the widget afterwards.
        if (auto* container = dynamic_cast<TWinControl*>(&control_)) container->AlignControls();
        return false;
      default:
        return false;
    }
  }

 private:
  TControl& control_;
};

TControl::TControl(TComponent* owner, QWidget* widget)
    : TComponent(owner), widget_(widget), bridge_(std::make_unique<EventBridge>(*this)) {
  widget_->installEventFilter(bridge_.get());
  // Without tracking Qt reports moves only while a button is held, and OnMouseMove would miss the
  // others.
  widget_->setMouseTracking(true);
  // A font change made on the control itself ends its tie to the parent's font. Copying the
  // parent's font comes through here too, so the code that does so sets inheritingFont_ around the
  // copy to keep the tie.
  font_.OnChange = [this] {
    if (!inheritingFont_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // The override cursor belongs to the whole application and would outlast a control freed in the
  // middle of a drag.
  if (dragging_) QGuiApplication::restoreOverrideCursor();
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // The pointer is null when Qt has already deleted the widget together with its parent widget,
  // and deleting null does nothing.
  delete widget_.data();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  // Qt's setParent moves a widget to (0, 0) and hides it, so its place is restored below and its
  // visibility at the end.
  QPoint place = widget_->pos();
  widget_->setParent(parent != nullptr ? parent->Widget() : nullptr);
  widget_->move(place);
  if (parent != nullptr) {
    parent->controls_.push_back(this);
    // A control that still follows its parent's font takes the new parent's at once; the flag
    // keeps OnChange from reading this as a font of its own.
    if (parentFont_) {
      inheritingFont_ = true;
      font_.Assign(parent->Font());
      inheritingFont_ = false;
    }
  }
  widget_->setVisible(visible_);
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const {
  // A window's size counts its frame, matching what SetBounds accepts.
  return widget_->isWindow() ? widget_->frameGeometry().width() : widget_->width();
}
int TControl::Height() const {
  return widget_->isWindow() ? widget_->frameGeometry().height() : widget_->height();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  widget_->move(left, top);
  if (widget_->isWindow()) {
    // The bounds include the frame, while resize sets the inside. With a frame that adds 16 x 39,
    // bounds of 400 x 300 leave 384 x 261; a size smaller than the frame stops at 0.
    QSize frame = widget_->frameGeometry().size() - widget_->size();
    widget_->resize(std::max(0, width - frame.width()), std::max(0, height - frame.height()));
  } else {
    widget_->resize(std::max(0, width), std::max(0, height));
  }
}

void TControl::SetVisible(bool visible) {
  // Remembers what was asked for, which SetParent applies again. Showing may still be false, as
  // when a parent widget is hidden.
  visible_ = visible;
  widget_->setVisible(visible);
}

bool TControl::Showing() const { return widget_->isVisible(); }

void TControl::SetCaption(std::string_view caption) {
  // An equal caption causes no repaint.
  if (caption == text_) return;
  text_.assign(caption);
  TextChanged();
}

void TControl::SetParentFont(bool parentFont) {
  parentFont_ = parentFont;
  // Switching it on copies the parent's font now; switching it off leaves the current font as it
  // is.
  if (parentFont && parent_ != nullptr) {
    inheritingFont_ = true;
    font_.Assign(parent_->Font());
    inheritingFont_ = false;
  }
}

void TControl::SetColor(TColor color) {
  color_ = color;
  ColorChanged();
}

void TControl::SetCursor(TCursor cursor) {
  cursor_ = cursor;
  if (cursor == crDefault)
    widget_->unsetCursor();
  else
    widget_->setCursor(ToQtCursor(cursor));
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  if (parent_ != nullptr) parent_->AlignControls();
}

void TControl::Invalidate() { RepaintPacer::Instance().Invalidate(widget_); }

void TControl::Update() { RepaintPacer::Instance().PaintIfFrameDue(widget_->window()); }

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::TextChanged() { Invalidate(); }
void TControl::FontChanged() { ApplyFont(); }
void TControl::ColorChanged() { Invalidate(); }

void TControl::ApplyFont() {
  widget_->setFont(font_.ToQFont());
  Invalidate();
}

bool TControl::MouseEvent(QEvent* event) {
  auto& mouse = *static_cast<QMouseEvent*>(event);
  int x = static_cast<int>(mouse.position().x());
  int y = static_cast<int>(mouse.position().y());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      // The press that starts a drag goes no further: OnMouseDown is not called, and the matching
      // release ends the drag without a click.
      if (mouse.button() == Qt::LeftButton && dragMode_ == dmAutomatic) {
        // No control accepts a drop, so the drag shows the no-drop pointer throughout.
        dragging_ = true;
        QGuiApplication::setOverrideCursor(QCursor(Qt::ForbiddenCursor));
        return true;
      }
      // Pressing another button while the left one is held clears this, so that release no longer
      // counts as a click. A double click sets it like a press, so its second release clicks
      // again.
      pressed_ = mouse.button() == Qt::LeftButton;
      if (OnMouseDown)
        Application->Dispatch(
            [&] { OnMouseDown(this, ButtonOf(mouse), ShiftStateOf(mouse), x, y); });
      return false;
    case QEvent::MouseMove:
      if (dragging_) return true;
      if (OnMouseMove) Application->Dispatch([&] { OnMouseMove(this, ShiftStateOf(mouse), x, y); });
      return false;
    case QEvent::MouseButtonRelease: {
      if (dragging_ && mouse.button() == Qt::LeftButton) {
        dragging_ = false;
        QGuiApplication::restoreOverrideCursor();
        return true;
      }
      // A click is a left press on this widget whose release is still inside it. Qt sends the
      // release to the pressed widget wherever the pointer is, hence the test against its
      // rectangle. It is worked out before pressed_ is cleared.
      bool clicked =
          pressed_ && mouse.button() == Qt::LeftButton && widget_->rect().contains(QPoint(x, y));
      if (mouse.button() == Qt::LeftButton) pressed_ = false;
      // The OnMouseUp handler may free this control, whose destructor deletes the widget. The
      // local guard then turns null, and Click is not called on a control that is gone.
      QPointer<QWidget> alive = widget_;
      if (OnMouseUp)
        Application->Dispatch([&] { OnMouseUp(this, ButtonOf(mouse), ShiftStateOf(mouse), x, y); });
      if (clicked && alive) Click();
      return false;
    }
    default:
      return false;
  }
}

void TControl::Click() {
  if (OnClick) Application->Dispatch([&] { OnClick(this); });
}

bool TControl::SetProperty(std::string_view name, const TPropertyValue& value) {
  auto integer = [&] { return static_cast<int>(std::get<std::int64_t>(value)); };
  if (name == "Left") {
    SetLeft(integer());
  } else if (name == "Top") {
    SetTop(integer());
  } else if (name == "Width") {
    SetWidth(integer());
  } else if (name == "Height") {
    SetHeight(integer());
  } else if (name == "Visible") {
    SetVisible(std::get<bool>(value));
  } else if (name == "Enabled") {
    SetEnabled(std::get<bool>(value));
  } else if (name == "Caption" || name == "Text") {
    SetCaption(std::get<std::string>(value));
  } else if (name == "Color") {
    SetColor(ColorFromValue(value));
  } else if (name == "ParentFont") {
    SetParentFont(std::get<bool>(value));
  } else if (name == "Cursor") {
    SetCursor(CursorFromValue(value));
  } else if (name == "DragMode") {
    const std::string& mode = std::get<TIdentifier>(value).name;
    if (mode != "dmManual" && mode != "dmAutomatic") throw EReadError("unknown drag mode " + mode);
    SetDragMode(mode == "dmAutomatic" ? dmAutomatic : dmManual);
  } else if (name == "Align") {
    // The index found is cast to TAlign, so the names must stand in the order of its values:
    // "alLeft" gives 3.
    static constexpr std::string_view kAligns[] = {"alNone", "alTop",   "alBottom",
                                                   "alLeft", "alRight", "alClient"};
    const std::string& align = std::get<TIdentifier>(value).name;
    auto found = std::find(std::begin(kAligns), std::end(kAligns), align);
    if (found == std::end(kAligns)) throw EReadError("unknown alignment " + align);
    SetAlign(static_cast<TAlign>(found - std::begin(kAligns)));
  } else if (name.starts_with("Font.")) {
    // Cuts off the five characters of "Font.", so "Font.Color" reaches the font as "Color".
    return font_.SetProperty(name.substr(5), value);
  } else {
    return TComponent::SetProperty(name, value);
  }
  return true;
}

bool TControl::BindEvent(std::string_view name, const std::any& handler) {
  if (name == "OnClick")
    OnClick = std::any_cast<TNotifyEvent>(handler);
  else if (name == "OnMouseDown")
    OnMouseDown = std::any_cast<TMouseEvent>(handler);
  else if (name == "OnMouseUp")
    OnMouseUp = std::any_cast<TMouseEvent>(handler);
  else if (name == "OnMouseMove")
    OnMouseMove = std::any_cast<TMouseMoveEvent>(handler);
  else
    return TComponent::BindEvent(name, handler);
  return true;
}

TWinControl::~TWinControl() {
  // The children are not freed here. Clearing their parent keeps their own destructors from
  // reaching into the list of a parent that no longer exists.
  for (TControl* child : controls_) child->parent_ = nullptr;
}

bool TWinControl::Ctl3D() const {
  // Climbs until it meets a control that has no parent or does not follow it; that control's own
  // setting decides.
  if (parentCtl3D_ && Parent() != nullptr) return Parent()->Ctl3D();
  return ctl3D_;
}

// Gives each aligned child a strip of the client area, in the order of the child list, and shrinks
// the area by it. Of two alTop children the first lies uppermost. An alClient child takes what is
// left at its turn, so it belongs after the edge-aligned ones.
void TWinControl::AlignControls() {
  QRect client = Widget()->rect();
  for (TControl* child : controls_) {
    switch (child->Align()) {
      case alClient:
        child->Widget()->setGeometry(client);
        break;
      case alTop:
        child->Widget()->setGeometry(client.left(), client.top(), client.width(), child->Height());
        // In a 200 x 100 client an alTop child 20 high takes rows 0 to 19 and the area then starts
        // at 20. An alBottom child 10 high is next placed at 99 + 1 - 10 = 90 and the area ends at
        // 89.
        client.setTop(client.top() + child->Height());
        break;
      case alBottom:
        // QRect's bottom is the last row inside it, hence the + 1; alRight does the same with the
        // last column.
        child->Widget()->setGeometry(client.left(), client.bottom() + 1 - child->Height(),
                                     client.width(), child->Height());
        client.setBottom(client.bottom() - child->Height());
        break;
      case alLeft:
        child->Widget()->setGeometry(client.left(), client.top(), child->Width(), client.height());
        client.setLeft(client.left() + child->Width());
        break;
      case alRight:
        child->Widget()->setGeometry(client.right() + 1 - child->Width(), client.top(),
                                     child->Width(), client.height());
        client.setRight(client.right() - child->Width());
        break;
      case alNone:
        break;
    }
  }
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  // Each copy runs the child's OnChange and so its FontChanged, which carries the font on to the
  // child's own children. A child with a font of its own is passed over, and with it whatever lies
  // below.
  for (TControl* child : controls_) {
    if (!child->parentFont_) continue;
    child->inheritingFont_ = true;
    child->font_.Assign(Font());
    child->inheritingFont_ = false;
  }
}

void TWinControl::SetTabOrder(int tabOrder) {
  tabOrder_ = tabOrder;
  if (Parent() != nullptr) Parent()->ApplyTabOrder();
}

void TWinControl::ApplyTabOrder() {
  std::vector<TWinControl*> ordered;
  // Only controls with a tab order of 0 or more take part; the others keep the place Qt gave them.
  for (TControl* child : controls_)
    if (auto* control = dynamic_cast<TWinControl*>(child); control && control->tabOrder_ >= 0)
      ordered.push_back(control);
  // Stable, so children with equal tab orders stay in the order in which they joined the parent.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  // Qt's setTabOrder links one pair at a time, so neighbours are joined from the front to make the
  // chain.
  for (std::size_t i = 1; i < ordered.size(); ++i)
    QWidget::setTabOrder(ordered[i - 1]->Widget(), ordered[i]->Widget());
}

bool TWinControl::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "Ctl3D")
    SetCtl3D(std::get<bool>(value));
  else if (name == "ParentCtl3D")
    SetParentCtl3D(std::get<bool>(value));
  else if (name == "TabOrder")
    SetTabOrder(static_cast<int>(std::get<std::int64_t>(value)));
  else
    return TControl::SetProperty(name, value);
  return true;
}

}  // namespace vcl
