/*
 * Puts the list returned by ListDrives into a Qt combo box and passes a chosen entry on to a
 * linked directory list and to the OnChange handler. Entry i of the combo box is drives_[i], so
 * the two are refilled together. The user's pick arrives through Qt's index signal, while changes
 * by the program block that signal and, where they count as a pick, call Change themselves. A form
 * description can name the linked list before that list exists, so SetProperty only notes the name
 * and Loaded looks it up.
 */
#include "DriveComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ControlLook.h"
#include "DirectoryListBox.h"
#include "DirectoryRows.h"
#include "Forms.h"
#include "Published.h"
#include "SysUtils.h"
#include "SystemText.h"

namespace vcl {
namespace {

// Initialising this constant registers the class under its name, and nothing reads its value. The
// registry is a static inside a function, so it is ready however early this runs.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterComponentClass(
      "TDriveComboBox", [](TComponent* owner) -> TComponent* { return new TDriveComboBox(owner); });
  return true;
}();

constexpr int kArrowButtonWidth = 16;

// Rows of the dropped-down list, as high as the control's ItemHeight.
class RowHeightDelegate : public QStyledItemDelegate {
 public:
  RowHeightDelegate(QObject* parent, const int& rowHeight)
      : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), rowHeight_);
  }

 private:
  // Held by reference, so a new ItemHeight counts at the next size query without a new delegate.
  const int& rowHeight_;  // the view's
};

}  // namespace

// The combo box, drawn in the classic way: the selected entry in a field with the
// control's border, and the arrow button inside it at the right.
class TDriveComboBox::View : public QComboBox {
 public:
  View() {
    setEditable(false);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new RowHeightDelegate(this, rowHeight));
  }

  // Null until the control's constructor sets it. paintEvent uses it without a test, so it must be
  // set before the first paint.
  TDriveComboBox* control = nullptr;
  int rowHeight = 16;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QPalette& colours = palette();
    const QColor background = colours.color(QPalette::Base);
    const bool flat = !control->Ctl3D();
    painter.fillRect(rect(), background);
    DrawFieldBorder(painter, rect(), flat, background);

    const QRect inside = rect().adjusted(kBorderWidth, kBorderWidth, -kBorderWidth, -kBorderWidth);
    // QRect's right() is the last pixel inside, hence the + 1. With inside running from x = 2 to
    // 97 the button starts at 98 - 16 = 82 and ends at 97.
    const QRect button(inside.right() + 1 - kArrowButtonWidth, inside.top(), kArrowButtonWidth,
                       inside.height());
    painter.fillRect(button, ToQColor(clBtnFace));
    DrawButtonBorder(painter, button, flat, view()->isVisible());
    const QPoint centre = button.center() + QPoint(1, 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? Qt::black : Qt::gray);
    painter.drawPolygon(
        QPolygon({centre + QPoint(-3, -2), centre + QPoint(4, -2), centre + QPoint(0, 2)}));

    // Leaves one pixel free on each side of the field. In the same example it starts at 3 and is
    // 82 - 2 - 2 = 78 wide, so it ends at 80, just short of the button at 82.
    const QRect field(inside.left() + 1, inside.top() + 1, button.left() - inside.left() - 2,
                      inside.height() - 2);
    // The 4 pixels taken off are the 2 on each side by which the text is inset when drawn below.
    // Change them together, or the shortened text no longer fits its rectangle.
    const QString text = fontMetrics().elidedText(currentText(), Qt::ElideRight, field.width() - 4);
    // The highlight shows only while the list is closed.
    const bool focused = hasFocus() && !view()->isVisible();
    if (focused) painter.fillRect(field, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(!isEnabled() ? QPalette::Disabled : QPalette::Active,
                                 focused ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(field.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
};

// The view learns its control first, since painting depends on it. The drives are read before the
// signal is connected, so filling the list at the start reports no change.
TDriveComboBox::TDriveComboBox(TComponent* owner) : TWinControl(owner, new View) {
  ComboView().control = this;
  SetColor(clWindow);
  FontChanged();
  ReadDrives(ReadMountTable(), CurrentDirectory());
  // The program's own changes of the selection block the signal; what is left is the user's.
  QObject::connect(&ComboView(), &QComboBox::currentIndexChanged, [this](int) { Change(); });
}

// The cast holds because the constructor hands a View to TWinControl as the widget.
TDriveComboBox::View& TDriveComboBox::ComboView() const { return *static_cast<View*>(Widget()); }

void TDriveComboBox::ReadDrives(const std::vector<TMountPoint>& table,
                                const std::filesystem::path& currentDirectory) {
  TDriveList list = ListDrives(table, currentDirectory);
  drives_ = std::move(list.drives);
  View& view = ComboView();
  // Clearing the box and adding the first entry both move Qt's current index. With three drives
  // and the last one current it would go to -1, 0 and then 2, and without the blocker Change would
  // run for each step.
  const QSignalBlocker quiet(view);
  view.clear();
  for (const TMountPoint& drive : drives_) view.addItem(FromSystemText(DriveCaption(drive)));
  view.setCurrentIndex(list.current);
}

// With nothing selected the index is -1 and the first drive is taken; an empty list makes at()
// throw. The reference points into drives_, so the next ReadDrives ends its validity.
const std::string& TDriveComboBox::Drive() const {
  return drives_.at(std::max(0, ItemIndex())).mountPoint;
}

// A path that no listed drive holds, or one on the drive already selected, changes nothing and
// calls no handler. SetItemIndex keeps the signal quiet, so Change is called here, exactly once.
void TDriveComboBox::SetDrive(std::string_view path) {
  const int holding = MountHolding(drives_, NormalDirectoryPath(path));
  if (holding < 0 || holding == ItemIndex()) return;
  SetItemIndex(holding);
  Change();
}

int TDriveComboBox::ItemIndex() const { return ComboView().currentIndex(); }

void TDriveComboBox::SetItemIndex(int index) {
  const QSignalBlocker quiet(ComboView());
  ComboView().setCurrentIndex(index);
}

// dirList_ is a plain pointer that may outlive its object, so it is handed out only while the
// tracked widget still exists.
TDirectoryListBox* TDriveComboBox::DirList() const { return dirListWidget_ ? dirList_ : nullptr; }

void TDriveComboBox::SetDirList(TDirectoryListBox* list) {
  dirList_ = list;
  dirListWidget_ = list != nullptr ? list->Widget() : nullptr;
}

int TDriveComboBox::ItemHeight() const { return ComboView().rowHeight; }

// Heights below 1, zero and negative ones included, become 1.
void TDriveComboBox::SetItemHeight(int height) { ComboView().rowHeight = std::max(1, height); }

// The linked list moves first, so a handler already finds it on the new drive.
void TDriveComboBox::Change() {
  if (TDirectoryListBox* list = DirList()) list->SetDirectory(Drive());
  if (OnChange) Application->Dispatch([&] { OnChange(this); });
}

void TDriveComboBox::FontChanged() {
  TWinControl::FontChanged();
  ApplyControlPalette(ComboView(), *this);
  // The dropped-down list is a widget of its own and is given the font explicitly.
  ComboView().view()->setFont(Font().ToQFont());
}

void TDriveComboBox::ColorChanged() { ApplyControlPalette(ComboView(), *this); }

// A value of the wrong kind makes std::get throw, which the form reader reports with the
// property's line.
bool TDriveComboBox::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "ItemHeight") {
    SetItemHeight(static_cast<int>(std::get<std::int64_t>(value)));
  } else if (name == "DirList") {
    // A reference to a component that may come later in the description: found in Loaded.
    const auto* identifier = std::get_if<TIdentifier>(&value);
    dirListName_ = identifier != nullptr ? identifier->name : std::get<std::string>(value);
    // Drops any earlier link, so the old list is not moved before Loaded has found the new one.
    SetDirList(nullptr);
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

bool TDriveComboBox::BindEvent(std::string_view name, const std::any& handler) {
  if (name != "OnChange") return TWinControl::BindEvent(name, handler);
  OnChange = std::any_cast<TNotifyEvent>(handler);
  return true;
}

// Runs once the form reader has created all components, so the list may stand after this control
// in the description. A name that finds no directory list, or a control without an owner, raises
// an error.
void TDriveComboBox::Loaded() {
  TWinControl::Loaded();
  if (dirListName_.empty()) return;
  auto* list = Owner() != nullptr
                   ? dynamic_cast<TDirectoryListBox*>(Owner()->FindComponent(dirListName_))
                   : nullptr;
  if (list == nullptr) throw EReadError(Name() + ".DirList: no directory list " + dirListName_);
  SetDirList(list);
}

}  // namespace vcl
