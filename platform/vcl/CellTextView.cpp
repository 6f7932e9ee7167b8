/*
 * Keeps text as lines, cuts them into rows of character cells and paints the rows in view. A row
 * is only a slice (line, start, length) of a line, so the rows can be rebuilt from the lines when
 * the width, the cell or the wrapping changes. The vertical scroll bar counts in rows, and its
 * value is the top row. The selection is held as two text positions rather than rows, so a new
 * layout leaves it on the same characters. Painting and the mouse both translate between cells and
 * text through the rows.
 */
#include "CellTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "BoxGlyphs.h"

namespace vcl {

CellTextView::CellTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
}

void CellTextView::SetCellSize(QSize cell) {
  // At least one pixel each way, because Columns and VisibleRows divide by the cell.
  cell_ = cell.expandedTo(QSize(1, 1));
  glyphFontStale_ = true;
  Relayout();
}

void CellTextView::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  Relayout();
}

// Never 0, even in a view narrower than one cell: LayoutLine advances by this many characters and
// would not end otherwise.
int CellTextView::Columns() const { return std::max(1, viewport()->width() / cell_.width()); }
int CellTextView::VisibleRows() const { return std::max(1, viewport()->height() / cell_.height()); }
int CellTextView::TopRow() const { return verticalScrollBar()->value(); }

void CellTextView::AppendLine(const QString& line) {
  lines_.push_back(line);
  // The rows were made for another width, or none were made yet, so they are rebuilt with the new
  // line included.
  if (layoutColumns_ != Columns()) {
    Relayout();
    return;
  }
  // Rows of earlier lines stay valid. The top row stays too, so the view does not follow appended
  // text.
  LayoutLine(LineCount() - 1);
  UpdateScrollRange();
  viewport()->update();
}

void CellTextView::Clear() {
  lines_.clear();
  // Positions into the removed lines would be left otherwise.
  anchor_ = caret_ = {};
  Relayout();
}

QString CellTextView::PlainText() const {
  QStringList all(lines_.begin(), lines_.end());
  return all.join('\n');
}

// Breaks a line into rows of at most Columns() cells: after the last space that fits, or at
// the edge where a word is wider than the row.
void CellTextView::LayoutLine(int line) {
  const QString& text = lines_[line];
  // Without word wrap the limit is the line's own length, so the loop below is skipped and the
  // line becomes one row.
  const int columns = wordWrap_ ? layoutColumns_ : std::max<int>(1, text.size());
  int start = 0;
  // With 5 columns, "ab cdefg" first tries to end at 5, steps back to just after the space and
  // gives "ab " and "cdefg". "abcdefgh" has no space to step back to, so it is cut into "abcde"
  // and "fgh".
  while (text.size() - start > columns) {
    int end = start + columns;
    while (end > start && text[end - 1] != ' ') --end;
    if (end == start) end = start + columns;
    rows_.push_back({line, start, end - start});
    start = end;
  }
  // An empty line still gets a row, of length 0, so it shows as a blank row.
  rows_.push_back({line, start, static_cast<int>(text.size()) - start});
}

void CellTextView::Relayout() {
  // The row in view keeps its line in view.
  const int topLine = rows_.empty() ? 0 : rows_[std::min<int>(TopRow(), RowCount() - 1)].line;
  // LayoutLine wraps at this stored width, so it is set before any line is laid out.
  layoutColumns_ = Columns();
  rows_.clear();
  for (int line = 0; line < LineCount(); ++line) LayoutLine(line);
  // The new range must be in place before setValue, which clamps to it.
  UpdateScrollRange();
  auto first =
      std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.line == topLine; });
  verticalScrollBar()->setValue(first == rows_.end() ? 0 : static_cast<int>(first - rows_.begin()));
  viewport()->update();
}

void CellTextView::UpdateScrollRange() {
  QScrollBar* bar = verticalScrollBar();
  // 100 rows with 30 visible scroll from 0 to 70, which puts the last row at the bottom; text that
  // fits gives 0 to 0.
  bar->setRange(0, std::max(0, RowCount() - VisibleRows()));
  bar->setPageStep(VisibleRows());
  bar->setSingleStep(1);
}

// The font draws a character centred in its cell, as large as the cell's height allows.
// Finding that size loads a font engine for every size tried, so it waits for the first
// paint: a view that is created hidden costs nothing here until it is shown.
void CellTextView::UpdateGlyphFont() {
  if (!glyphFontStale_) return;
  glyphFontStale_ = false;
  glyphFont_ = font();
  // A font set in points has no pixel size (-1), so the search then starts from its height.
  int pixels = glyphFont_.pixelSize() > 0 ? glyphFont_.pixelSize() : QFontMetrics(font()).height();
  for (; pixels > 1; --pixels) {
    glyphFont_.setPixelSize(pixels);
    if (QFontMetrics(glyphFont_).height() <= cell_.height() + 1) break;
  }
  QFontMetrics metrics(glyphFont_);
  // Half the spare height centres the font; the minimum keeps its descent inside the cell. For a
  // 12 pixel cell, ascent 10 and descent 3 give 10 from the centring, cut to 9.
  baseline_ = std::min(cell_.height() - metrics.descent(),
                       metrics.ascent() + (cell_.height() - metrics.height()) / 2);
}

void CellTextView::paintEvent(QPaintEvent* event) {
  UpdateGlyphFont();
  QPainter painter(viewport());
  const QPalette& colours = palette();
  painter.fillRect(event->rect(), colours.color(QPalette::Base));
  painter.setFont(glyphFont_);
  // A drag may run backwards, so the ends are put in order here; the later one is not part of the
  // selection.
  const Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  // One row more than fits whole, for the partial row at the bottom edge.
  const int top = TopRow(), visible = VisibleRows() + 1;
  for (int r = top; r < std::min(RowCount(), top + visible); ++r) {
    const Row& row = rows_[r];
    const QString& text = lines_[row.line];
    const int y = (r - top) * cell_.height();
    for (int i = 0; i < row.length; ++i) {
      const int offset = row.start + i;
      const QRect cell(i * cell_.width(), y, cell_.width(), cell_.height());
      const Position here{row.line, offset};
      const bool selected = from <= here && here < to;
      if (selected) painter.fillRect(cell, colours.color(QPalette::Highlight));
      const QColor ink = colours.color(selected ? QPalette::HighlightedText : QPalette::Text);
      const QChar character = text[offset];
      if (IsBoxGlyph(character.unicode())) {
        DrawBoxGlyph(painter, cell, character.unicode(), ink);
      } else if (!character.isSpace()) {
        painter.setPen(ink);
        const int advance = painter.fontMetrics().horizontalAdvance(character);
        painter.save();
        // Keeps a character wider than its cell out of its neighbours; restore lifts the clip
        // again.
        painter.setClipRect(cell);
        painter.drawText(QPoint(cell.x() + (cell_.width() - advance) / 2, y + baseline_),
                         QString(character));
        painter.restore();
      }
    }
  }
}

void CellTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A change of height alone leaves the rows valid and moves only the end of the scroll range.
  if (layoutColumns_ != Columns())
    Relayout();
  else
    UpdateScrollRange();
}

void CellTextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    glyphFontStale_ = true;
    viewport()->update();
  }
}

void CellTextView::keyPressEvent(QKeyEvent* event) {
  QScrollBar* bar = verticalScrollBar();
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
  } else if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
  } else if (control && event->key() == Qt::Key_Home) {
    bar->setValue(bar->minimum());
  } else if (control && event->key() == Qt::Key_End) {
    bar->setValue(bar->maximum());
  } else if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
    bar->triggerAction(event->key() == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                                  : QAbstractSlider::SliderSingleStepAdd);
  } else if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    bar->triggerAction(event->key() == Qt::Key_PageUp ? QAbstractSlider::SliderPageStepSub
                                                      : QAbstractSlider::SliderPageStepAdd);
  } else {
    QAbstractScrollArea::keyPressEvent(event);
  }
}

CellTextView::Position CellTextView::PositionAt(QPoint point) const {
  if (rows_.empty()) return {};
  const int r = TopRow() + point.y() / cell_.height();
  // A point above the view gives the start of the top row, one below the last row the end of the
  // text.
  if (point.y() < 0 || r >= RowCount()) {
    const Row& edge = point.y() < 0 ? rows_[TopRow()] : rows_.back();
    return {edge.line, point.y() < 0 ? edge.start : edge.start + edge.length};
  }
  const Row& row = rows_[r];
  // Half a cell is added to find the nearest boundary between characters: in 8 pixel cells x = 3
  // gives column 0 and x = 4 gives column 1. The clamp brings points beside the text to the row's
  // ends.
  const int column = (point.x() + cell_.width() / 2) / cell_.width();
  return {row.line, row.start + std::clamp(column, 0, row.length)};
}

void CellTextView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  caret_ = PositionAt(event->position().toPoint());
  // A plain press starts an empty selection; with Shift the old anchor stays and the selection
  // reaches to the new caret.
  if (!(event->modifiers() & Qt::ShiftModifier)) anchor_ = caret_;
  viewport()->update();
}

void CellTextView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  caret_ = PositionAt(event->position().toPoint());
  viewport()->update();
}

void CellTextView::SelectAll() {
  anchor_ = {};
  caret_ = lines_.empty() ? Position{}
                          : Position{LineCount() - 1, static_cast<int>(lines_.back().size())};
  viewport()->update();
}

QString CellTextView::SelectedText() const {
  const Position from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  QString text;
  for (int line = from.line; line <= to.line && line < LineCount(); ++line) {
    const int start = line == from.line ? from.offset : 0;
    const int end = line == to.line ? to.offset : static_cast<int>(lines_[line].size());
    // Line feeds come only between lines, so rows made by wrapping are copied without breaks.
    if (line > from.line) text += '\n';
    text += lines_[line].mid(start, end - start);
  }
  return text;
}

void CellTextView::CopySelection() const {
  const QString text = SelectedText();
  // An empty selection leaves the clipboard's contents alone.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

}  // namespace vcl
