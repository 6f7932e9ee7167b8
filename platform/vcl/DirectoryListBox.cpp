/*
 * Shows a directory path and its sub-directories as an indented list and moves to another
 * directory when a row is opened. SetDirectory and Update both read fresh rows and pass them to
 * ShowRows, which keeps them in rows_, refills the list widget and reports a changed directory
 * through OnChange. Enter or a double-click in the widget comes back through OpenItem to
 * SetDirectory. Widget rows and rows_ are filled in the same order, so one index serves both.
 */
#include "DirectoryListBox.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "ControlLook.h"
#include "FolderGlyphs.h"
#include "Forms.h"
#include "Published.h"
#include "SystemText.h"

namespace vcl {
namespace {

// Static initialisation runs the registration; the value exists only to have something to
// initialise.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterComponentClass("TDirectoryListBox", [](TComponent* owner) -> TComponent* {
    return new TDirectoryListBox(owner);
  });
  return true;
}();

constexpr int kIndentPerLevel = 8;
// ShowRows stores these two values on each item and RowDelegate::paint reads them back.
constexpr int kDepthRole = Qt::UserRole;
constexpr int kOnPathRole = Qt::UserRole + 1;

// A row: the folder glyph at its depth, then the name; only the name takes the selection's
// colour, as in the classic list.
class RowDelegate : public QStyledItemDelegate {
 public:
  // The height is held by reference, so a later SetItemHeight reaches sizeHint without a new
  // delegate.
  RowDelegate(QObject* parent, const int& rowHeight)
      : QStyledItemDelegate(parent), rowHeight_(rowHeight) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), rowHeight_);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const QRect row = option.rect;
    const int depth = index.data(kDepthRole).toInt();
    const QImage& glyph =
        index.data(kOnPathRole).toBool() ? OpenFolderGlyph() : ClosedFolderGlyph();
    // With row.left() at 0, a row of depth 2 has its glyph at 0 + 2 + 2 * 8 = 18.
    const int glyphLeft = row.left() + 2 + depth * kIndentPerLevel;
    painter->drawImage(glyphLeft, row.top() + (row.height() - kFolderGlyphSize) / 2, glyph);

    const QFontMetrics metrics(option.font);
    const int textLeft = glyphLeft + kFolderGlyphSize + 2;
    // A deep row in a narrow list can leave less than no room, so the width stops at 0. The 4
    // pixels kept free are the box's padding, 2 on each side of the name.
    const QString name = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                            std::max(0, row.right() - textLeft - 4));
    const QRect box(textLeft, row.top(), metrics.horizontalAdvance(name) + 4, row.height());
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    if (selected) painter->fillRect(box, palette.color(QPalette::Highlight));
    painter->setFont(option.font);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(box.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    if ((option.state & QStyle::State_HasFocus) != 0) {
      QPen dotted(palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                  Qt::DotLine);
      painter->setPen(dotted);
      painter->setBrush(Qt::NoBrush);
      // A one-pixel outline covers one pixel more than its rectangle each way, so the rectangle is
      // shrunk to stay inside the box.
      painter->drawRect(box.adjusted(0, 0, -1, -1));
    }
  }

 private:
  const int& rowHeight_;  // the view's
};

}  // namespace

// The list widget, with the border drawn around its rows by the control's look.
class TDirectoryListBox::View : public QListWidget {
 public:
  View() {
    setItemDelegate(new RowDelegate(this, rowHeight));
    // Holds because sizeHint gives every row the same height; rows of differing heights would need
    // this off.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A frame of the border's width keeps the rows and the scroll bar inside it; the border
    // itself is drawn over it, flat or 3-D as the parent asks at the time.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(kBorderWidth);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
  }

  // Set by the owning control straight after construction. The handlers below use it unchecked, so
  // it must be set before any of them runs.
  TDirectoryListBox* control = nullptr;
  int rowHeight = 16;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
      control->OpenItem(currentRow());
      return;
    }
    QListWidget::keyPressEvent(event);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid())
      control->OpenItem(index.row());
    else
      QListWidget::mouseDoubleClickEvent(event);
  }

  bool event(QEvent* event) override {
    // The base class paints its frame first, so the border lands on top. The rows belong to the
    // viewport, a separate child widget, and are not painted over here.
    const bool handled = QListWidget::event(event);
    if (event->type() == QEvent::Paint) {
      QPainter painter(this);
      DrawFieldBorder(painter, rect(), !control->Ctl3D(), palette().color(QPalette::Base));
    }
    return handled;
  }
};

// The widget is created as a View, which is what makes the cast in ListView valid. OnChange is
// still unset here, so the first SetDirectory calls no handler.
TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TWinControl(owner, new View) {
  ListView().control = this;
  SetColor(clWindow);
  FontChanged();
  SetDirectory(CurrentDirectory().string());
}

TDirectoryListBox::View& TDirectoryListBox::ListView() const {
  return *static_cast<View*>(Widget());
}

void TDirectoryListBox::SetDirectory(std::string_view directory) {
  ShowRows(ReadDirectoryRows(std::filesystem::path(directory)));
}

// Each call reads the disk again and puts the selection back on the chosen directory's row.
void TDirectoryListBox::Update() {
  ShowRows(ReadDirectoryRows(rows_.chosen));
  TWinControl::Update();
}

void TDirectoryListBox::ShowRows(TDirectoryRows rows) {
  rows_ = std::move(rows);
  View& view = ListView();
  // Painting is held back until the list is full again, so the emptied list never shows.
  view.setUpdatesEnabled(false);
  view.clear();
  for (const TDirectoryRow& row : rows_.rows) {
    auto* item = new QListWidgetItem(FromSystemText(row.name));
    item->setData(kDepthRole, row.depth);
    item->setData(kOnPathRole, row.onPath);
    item->setToolTip(FromSystemText(row.path.string()));
    view.addItem(item);
  }
  view.setCurrentRow(rows_.chosenRow);
  view.scrollToItem(view.currentItem());
  view.setUpdatesEnabled(true);

  // directory_ is replaced before OnChange runs, so the handler reads the new directory, and
  // choosing the same one again from inside it ends at this comparison.
  std::string chosen = rows_.chosen.string();
  if (chosen == directory_) return;
  directory_ = std::move(chosen);
  if (OnChange) Application->Dispatch([&] { OnChange(this); });
}

int TDirectoryListBox::ItemIndex() const { return ListView().currentRow(); }

// Moves the selection only; the chosen directory stays until OpenItem or SetDirectory.
void TDirectoryListBox::SetItemIndex(int index) { ListView().setCurrentRow(index); }

// GetItemPath returns a copy, which stays valid while ShowRows replaces rows_. With /usr/lib
// chosen, opening row 1 chooses /usr.
void TDirectoryListBox::OpenItem(int index) {
  if (index >= 0 && index < ItemCount()) SetDirectory(GetItemPath(index));
}

int TDirectoryListBox::ItemHeight() const { return ListView().rowHeight; }

void TDirectoryListBox::SetItemHeight(int height) {
  ListView().rowHeight = std::max(1, height);
  // Row heights are asked for during layout, so a new height needs one to show.
  ListView().doItemsLayout();
}

void TDirectoryListBox::FontChanged() {
  TWinControl::FontChanged();
  ApplyControlPalette(ListView(), *this);
}

void TDirectoryListBox::ColorChanged() { ApplyControlPalette(ListView(), *this); }

bool TDirectoryListBox::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name != "ItemHeight") return TWinControl::SetProperty(name, value);
  // std::get throws when the value holds another type than a 64-bit integer.
  SetItemHeight(static_cast<int>(std::get<std::int64_t>(value)));
  return true;
}

bool TDirectoryListBox::BindEvent(std::string_view name, const std::any& handler) {
  if (name != "OnChange") return TWinControl::BindEvent(name, handler);
  // The handler must hold exactly a TNotifyEvent; any_cast throws for anything else, a bare lambda
  // included.
  OnChange = std::any_cast<TNotifyEvent>(handler);
  return true;
}

}  // namespace vcl
