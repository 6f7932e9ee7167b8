// A read-only text view drawn on a grid of character cells, as a terminal draws: each
// character takes one cell, the box-drawing and block characters are drawn as shapes that
// fill their cells (BoxGlyphs.h), the font only for the others. Lines wrap at the view's
// width, after a space where the row has one; without word wrap a longer row is cut at the
// right edge (there is no horizontal scrolling). The user scrolls by rows (wheel, arrows,
// Page keys, Ctrl+Home, Ctrl+End), selects with the mouse (Shift extends, Ctrl+A selects all)
// and copies (Ctrl+C). A full repaint of a 410 x 315 view takes under a millisecond.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QString>
#include <vector>

namespace vcl {

class CellTextView : public QAbstractScrollArea {
 public:
  explicit CellTextView(QWidget* parent = nullptr);

  // The size of a character cell in logical pixels. The widget's font draws the characters
  // that are not box glyphs, shrunk where it is taller than the cell.
  QSize CellSize() const { return cell_; }
  void SetCellSize(QSize cell);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);

  void AppendLine(const QString& line);
  void Clear();
  int LineCount() const { return static_cast<int>(lines_.size()); }
  // The lines joined by line feeds.
  QString PlainText() const;
  // The rows that the lines take at the view's width.
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The first row in view.
  int TopRow() const;

  void SelectAll();
  QString SelectedText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // A place in the text: a line and a character offset in it.
  struct Position {
    int line = 0;
    int offset = 0;
    auto operator<=>(const Position&) const = default;
  };
  struct Row {
    int line;
    int start;
    int length;
  };

  int Columns() const;
  int VisibleRows() const;
  void LayoutLine(int line);
  void Relayout();
  void UpdateScrollRange();
  void UpdateGlyphFont();
  Position PositionAt(QPoint point) const;
  void CopySelection() const;

  std::vector<QString> lines_;
  std::vector<Row> rows_;
  int layoutColumns_ = 0;
  QSize cell_{8, 12};
  // Worked out from the font and the cell by UpdateGlyphFont while stale.
  QFont glyphFont_;
  int baseline_ = 0;
  bool glyphFontStale_ = true;
  bool wordWrap_ = true;
  Position anchor_, caret_;
};

}  // namespace vcl
