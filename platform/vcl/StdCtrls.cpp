/*
 * TLabel paints its caption itself through a small inner widget, while TMemo keeps its lines as
 * bytes and has a CellTextView draw them. Setters store the new value and then pass it on: a label
 * measures itself again or asks for a repaint, a memo updates its view. SetProperty routes values
 * from a form description through those same setters and leaves unknown names to the base class.
 * TMemoLines and TMemo work as a pair, the lines holding the text and the memo turning it into
 * what the view shows.
 */
#include "StdCtrls.h"

#include <QPainter>
#include <QScrollBar>
#include <array>
#include <cmath>

#include "CellTextView.h"
#include "SysUtils.h"
#include "SystemText.h"

namespace vcl {

class TLabel::LabelWidget : public QWidget {
 public:
  TLabel* label_ = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    // The base class receives the widget before the label's constructor can set this pointer, so
    // it starts out null.
    if (label_ == nullptr) return;
    QPainter painter(this);
    // The attribute WA_OpaquePaintEvent promises Qt that every pixel gets painted. This fill keeps
    // that promise, so its condition must stay the opposite of `transparent_`, as the constructor
    // and SetTransparent set it.
    if (!label_->transparent_) painter.fillRect(rect(), ToQColor(label_->Color()));
    painter.setFont(font());
    painter.setPen(ToQColor(label_->Font().Color()));
    painter.drawText(rect(), label_->TextFlags(), FromSystemText(label_->Caption()));
  }
};

TLabel::TLabel(TComponent* owner) : TControl(owner, new LabelWidget) {
  static_cast<LabelWidget*>(Widget())->label_ = this;
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent, !transparent_);
  SetColor(clBtnFace);
  AdjustBounds();
}

// Measuring and painting share these flags, so that the size AdjustBounds computes fits what
// paintEvent draws.
int TLabel::TextFlags() const {
  int flags = Qt::AlignLeft | Qt::AlignTop;
  flags |= showAccelChar_ ? Qt::TextShowMnemonic : 0;
  flags |= wordWrap_ ? Qt::TextWordWrap : 0;
  return flags;
}

// Measuring the text loads the font: while the form reader sets a label's font and caption
// one property at a time, it waits for Loaded and measures once.
void TLabel::AdjustBounds() {
  if (!autoSize_ || (ComponentState() & csLoading) != 0) return;
  QFontMetrics metrics(Font().ToQFont());
  // As the platform measures it, an empty caption is as wide as a space.
  QString text = FromSystemText(Caption().empty() ? std::string(" ") : Caption());
  QSize size;
  if (wordWrap_) {
    // Wrapped text keeps the label's width and only its height follows the text; the huge height
    // leaves room for any number of lines. The width is set back afterwards because the bounding
    // rectangle may be narrower or wider than the label.
    size = metrics.boundingRect(QRect(0, 0, Width(), 1 << 20), TextFlags(), text).size();
    size.setWidth(Width());
  } else {
    size = metrics.size(TextFlags(), text);
  }
  Widget()->resize(size);
}

void TLabel::Loaded() {
  // The base class goes first, since AdjustBounds does nothing while csLoading is set.
  TControl::Loaded();
  AdjustBounds();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  AdjustBounds();
}

// A label that fills its colour covers what lies behind it, so Qt need not paint its parent
// under it: a label that changes for every file then costs only its own few pixels.
void TLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent, !transparent);
  Invalidate();
}

void TLabel::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  AdjustBounds();
  Invalidate();
}

void TLabel::SetShowAccelChar(bool show) {
  showAccelChar_ = show;
  AdjustBounds();
  Invalidate();
}

void TLabel::TextChanged() {
  AdjustBounds();
  Invalidate();
}

void TLabel::FontChanged() {
  ApplyFont();
  AdjustBounds();
}

bool TLabel::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "AutoSize")
    SetAutoSize(std::get<bool>(value));
  else if (name == "Transparent")
    SetTransparent(std::get<bool>(value));
  else if (name == "WordWrap")
    SetWordWrap(std::get<bool>(value));
  else if (name == "ShowAccelChar")
    SetShowAccelChar(std::get<bool>(value));
  else
    return TControl::SetProperty(name, value);
  return true;
}

void TMemoLines::Add(std::string line) {
  // The bytes are stored as well as shown, so that Redisplay can decode them again when the font's
  // character set changes.
  lines_.push_back(std::move(line));
  memo_.AppendLine(lines_.back());
}

void TMemoLines::Clear() {
  lines_.clear();
  // The lines are already empty here, so this only clears the view.
  memo_.Redisplay();
}

std::string TMemoLines::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  return text;
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner, new CellTextView) {
  View()->setFrameShape(QFrame::StyledPanel);
  SetScrollBars(ssNone);
  SetColor(clWindow);
  ApplyFont();
  UpdateCellSize();
}

// The cast holds because the constructor gives the base class a CellTextView.
CellTextView* TMemo::View() const { return static_cast<CellTextView*>(Widget()); }

QString TMemo::Display(const std::string& line) const {
  return Font().Charset() == OEM_CHARSET ? FromOemText(line) : FromSystemText(line);
}

void TMemo::AppendLine(const std::string& line) {
  // Appending leaves the view where it is, so a filled memo opens at its first line.
  View()->AppendLine(Display(line));
}

void TMemo::Redisplay() {
  View()->Clear();
  for (const std::string& line : lines_.lines_) View()->AppendLine(Display(line));
}

void TMemo::UpdateCellSize() {
  if (Font().Charset() == OEM_CHARSET) {
    const int height = std::abs(Font().Height());
    // Two thirds of the height, rounded to the nearest pixel: a height of 12 gives 25 / 3 = 8, and
    // 16 gives 33 / 3 = 11. The font's height may be negative, so its absolute value is taken.
    View()->SetCellSize(QSize((2 * height + 1) / 3, height));
  } else {
    QFontMetrics metrics(Font().ToQFont());
    View()->SetCellSize(QSize(metrics.averageCharWidth(), metrics.height()));
  }
}

void TMemo::SetReadOnly(bool readOnly) {
  if (!readOnly) throw EReadError("a memo only shows its text here: it is always read-only");
}

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  scrollBars_ = scrollBars;
  bool vertical = scrollBars == ssVertical || scrollBars == ssBoth;
  bool horizontal = scrollBars == ssHorizontal || scrollBars == ssBoth;
  // Each bar is either always on or always off, so the text area does not change size as lines are
  // added.
  View()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  View()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  View()->SetWordWrap(wordWrap);
}

void TMemo::FontChanged() {
  ApplyFont();
  // The text colour belongs to the font but reaches the view through the palette, so a font change
  // must refresh the palette too. The lines come last because a new character set changes how
  // their bytes are decoded.
  ColorChanged();
  UpdateCellSize();
  Redisplay();
}

void TMemo::ColorChanged() {
  QPalette palette = View()->palette();
  palette.setColor(QPalette::Base, ToQColor(Color()));
  palette.setColor(QPalette::Text, ToQColor(Font().Color()));
  View()->setPalette(palette);
}

bool TMemo::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "ReadOnly") {
    SetReadOnly(std::get<bool>(value));
  } else if (name == "WordWrap") {
    SetWordWrap(std::get<bool>(value));
  } else if (name == "ScrollBars") {
    // The position in this array is cast to TScrollStyle, so the order must match the enum:
    // "ssVertical" is found at 2, the value of ssVertical. An unknown name raises EReadError.
    static constexpr std::array<std::string_view, 4> kStyles = {"ssNone", "ssHorizontal",
                                                                "ssVertical", "ssBoth"};
    const std::string& style = std::get<TIdentifier>(value).name;
    auto found = std::find(kStyles.begin(), kStyles.end(), style);
    if (found == kStyles.end()) throw EReadError("unknown scroll bars " + style);
    SetScrollBars(static_cast<TScrollStyle>(found - kStyles.begin()));
  } else if (name == "Lines.Strings") {
    // The description's lines replace those already in the memo. As with the other properties, a
    // value of the wrong kind makes std::get throw.
    lines_.Clear();
    for (const std::string& line : std::get<TStringsValue>(value).lines) lines_.Add(line);
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

}  // namespace vcl
