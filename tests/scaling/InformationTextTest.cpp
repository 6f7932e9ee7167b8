// The information text on the real text control, in device pixels: the art's line and block
// glyphs fill an 8 x 12 cell grid and join their neighbours with no seam; the keys scroll it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "ScaledWindows.h"
#include "Unit2.h"
#include "release_info_window/InformationWindowFixture.h"
#include "vcl/CellTextView.h"
#include "vcl/SystemText.h"

namespace {

constexpr QRgb kInk = 0xFFFFFFFF;  // the text colour, white

// A line of art in code page 437 bytes, from the glyphs it shows.
std::string Cp437(std::u16string_view glyphs) {
  // Built once, on the first call, by decoding each byte from 1 to 255 with the program's own
  // conversion and storing the pair the other way round, so that █ finds 0xDB. Byte 0 is left out.
  static const std::map<char16_t, char> bytes = [] {
    std::map<char16_t, char> table;
    for (int byte = 1; byte < 256; ++byte)
      table[vcl::FromOemText(std::string(1, static_cast<char>(byte))).at(0).unicode()] =
          static_cast<char>(byte);
    return table;
  }();
  std::string line;
  // at() throws for a glyph that the code page lacks, so a mistyped drawing fails the test instead
  // of being drawn as something else.
  for (char16_t glyph : glyphs) line += bytes.at(glyph);
  return line;
}

class InformationText : public InformationWindowTest {
 protected:
  // Shows the window with the lines as its information file.
  vcl::CellTextView& Show(const std::vector<std::string>& lines) {
    std::string file;
    for (const std::string& line : lines) file += line + "\r\n";
    folder.Write("brivanth.nfo", file);
    vcl::Application->CreateForm(Form2);
    Form2->Show();
    // An ASSERT macro returns without a value and cannot stand in a function that returns a
    // reference, so a window that is not exposed is recorded as a failure and the test goes on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(Form2->Widget()));
    // The view belongs to Form2, so the reference is good only until Form2 is freed.
    return *Form2->Memo1->View();
  }
};

// The lit pixels of the first `columns` x `rows` cells, in device pixels.
struct Art {
  QImage pixels;
  int ratio;
  // Only pure ink counts: a pixel blended by antialiasing is unlit. The image has to be RGB32, as
  // DevicePixels() gives it, since its pixels then read with full alpha and can equal kInk.
  bool Lit(int x, int y) const { return pixels.pixel(x, y) == kInk; }
  int CellWidth() const { return 8 * ratio; }
  int CellHeight() const { return 12 * ratio; }
  // Lit pixels of the cell at (column, row) counted.
  int LitIn(int column, int row) const {
    // At ratio 2 the cell at column 1, row 0 spans x 16 to 31 and y 0 to 23, 384 device pixels in
    // all.
    int lit = 0;
    for (int y = row * CellHeight(); y < (row + 1) * CellHeight(); ++y)
      for (int x = column * CellWidth(); x < (column + 1) * CellWidth(); ++x) lit += Lit(x, y);
    return lit;
  }
};

// Both line glyphs, or both full blocks: cells whose shapes continue into each other.
bool Alike(char16_t a, char16_t b) {
  // The range is Unicode's box drawing block, U+2500 to U+257F. Half blocks and a line beside a
  // full block are not alike, because their edges rightly differ; only the count of areas covers
  // those joins.
  auto line = [](char16_t c) { return c >= 0x2500 && c < 0x2580; };
  return (line(a) && line(b)) || (a == u'█' && b == u'█');
}

// Areas of lit pixels that touch along a side, within `width` x `height`.
int LitAreas(const Art& art, int width, int height) {
  std::vector<char> seen(static_cast<std::size_t>(width) * height, 0);
  int areas = 0;
  for (int startY = 0; startY < height; ++startY)
    for (int startX = 0; startX < width; ++startX) {
      if (!art.Lit(startX, startY) || seen[startY * width + startX]) continue;
      ++areas;
      // The pixels still to visit are kept in a list instead of recursing, since an area can be
      // large: five full blocks in a row are already 480 pixels at ratio 1.
      std::vector<QPoint> open{{startX, startY}};
      seen[startY * width + startX] = 1;
      while (!open.empty()) {
        QPoint p = open.back();
        open.pop_back();
        // Diagonal steps are left out, so blocks that meet only at a corner stay separate: "█ █"
        // above " █ " counts as 3 areas.
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          QPoint q = p + step;
          if (q.x() < 0 || q.y() < 0 || q.x() >= width || q.y() >= height) continue;
          if (seen[q.y() * width + q.x()] || !art.Lit(q.x(), q.y())) continue;
          // Marked when it is added, not when it is taken out, so that a pixel with several lit
          // neighbours enters the list once.
          seen[q.y() * width + q.x()] = 1;
          open.push_back(q);
        }
      }
    }
  return areas;
}

// Two checks complement each other. The count of areas finds joins that are broken or wrongly
// closed, but a grid with one cut line can still hang together as one piece; comparing the pixels
// on both sides of each shared edge finds such a cut.
TEST_F(InformationText, LineAndBlockArtFillsItsCellsAndJoinsWithNoSeam) {
  struct Case {
    const char* name;
    std::vector<std::u16string> art;
    int areas;  // separate pieces of the drawing
  };
  // In ╬ the double strokes leave the middle open, so each corner piece joins one vertical stroke
  // to one horizontal stroke and the cross falls into 4 pieces. In the double grid the same
  // corners close into four inner rings within the outer one, which gives 5.
  const Case cases[] = {
      {"a row of full blocks is one band", {u"█████"}, 1},
      {"rows of full blocks meet", {u"██", u"██"}, 1},
      {"one block per 8 x 12 cell", {u"█ █", u" █ "}, 3},
      {"═ and ║ meet in ╬", {u" ║ ", u"═╬═", u" ║ "}, 4},
      {"a light grid", {u"┌─┬─┐", u"│ │ │", u"├─┼─┤", u"│ │ │", u"└─┴─┘"}, 1},
      {"a double grid: an outer line and four inner ones",
       {u"╔═╦═╗", u"║ ║ ║", u"╠═╬═╣", u"║ ║ ║", u"╚═╩═╝"},
       5},
      {"single upright, double across", {u"╒═╤═╕", u"│ │ │", u"╞═╪═╡", u"╘═╧═╛"}, 1},
      {"double upright, single across", {u"╓─╥─╖", u"║ ║ ║", u"╟─╫─╢", u"╙─╨─╜"}, 1},
      {"half blocks close a ring", {u"▄▄▄", u"█ █", u"▀▀▀"}, 1},
      {"lines run into blocks", {u"█═█─█"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines;
    for (const std::u16string& row : c.art) lines.push_back(Cp437(row));
    vcl::CellTextView& view = Show(lines);
    Art art{DevicePixels(*view.viewport()), ExpectedPixelRatio()};
    // The first row's width is used for every row, so the rows of one drawing must be equally
    // long.
    const int columns = static_cast<int>(c.art.front().size());
    const int rows = static_cast<int>(c.art.size());
    // Stops here if the drawing is wider than the viewport, since the loops below would read
    // pixels outside the image.
    ASSERT_GE(art.pixels.width(), columns * art.CellWidth());
    EXPECT_EQ(LitAreas(art, columns * art.CellWidth(), rows * art.CellHeight()), c.areas);
    for (int row = 0; row < rows; ++row)
      for (int column = 0; column < columns; ++column) {
        const char16_t glyph = c.art[row][column];
        SCOPED_TRACE(
            QString("cell %1,%2 '%3'").arg(column).arg(row).arg(QChar(glyph)).toStdString());
        if (glyph == u'█') {
          EXPECT_EQ(art.LitIn(column, row), art.CellWidth() * art.CellHeight());
        } else if (glyph == u' ') {
          EXPECT_EQ(art.LitIn(column, row), 0);
        }
        // Where two line cells or two full blocks touch, what leaves one enters the other.
        if (column + 1 < columns && Alike(glyph, c.art[row][column + 1])) {
          // The last device column of this cell, with the neighbour's first one right after it: 15
          // and 16 for column 0 at ratio 2. Each edge is compared once, from its left or upper
          // cell.
          const int left = (column + 1) * art.CellWidth() - 1;
          for (int y = row * art.CellHeight(); y < (row + 1) * art.CellHeight(); ++y)
            ASSERT_EQ(art.Lit(left, y), art.Lit(left + 1, y)) << "seam at device row " << y;
        }
        if (row + 1 < rows && Alike(glyph, c.art[row + 1][column])) {
          const int upper = (row + 1) * art.CellHeight() - 1;
          for (int x = column * art.CellWidth(); x < (column + 1) * art.CellWidth(); ++x)
            ASSERT_EQ(art.Lit(x, upper), art.Lit(x, upper + 1)) << "seam at device column " << x;
        }
      }
    Form2->Free();
    Form2 = nullptr;
  }
}

TEST_F(InformationText, ShadesCoverAQuarterAHalfAndThreeQuartersAndTile) {
  vcl::CellTextView& view = Show({Cp437(u"░░▒▒▓▓"), Cp437(u"░░▒▒▓▓")});
  Art art{DevicePixels(*view.viewport()), ExpectedPixelRatio()};
  const int cell = art.CellWidth() * art.CellHeight();
  for (int row = 0; row < 2; ++row) {
    // At ratio 1 a cell has 96 pixels, so the light, medium and dark shades light 24, 48 and 72 of
    // them.
    EXPECT_EQ(art.LitIn(0, row), cell / 4);
    EXPECT_EQ(art.LitIn(1, row), cell / 4);
    EXPECT_EQ(art.LitIn(2, row), cell / 2);
    EXPECT_EQ(art.LitIn(3, row), cell / 2);
    EXPECT_EQ(art.LitIn(4, row), 3 * cell / 4);
  }
  // The medium shade is a checkerboard of logical pixels, also across cell edges.
  const int r = art.ratio;
  // Columns 2 and 3 hold the medium shade, logical x 16 to 31, and the two rows span y 0 to 23.
  // The loops stop one short because each pixel is compared with its right and lower neighbours;
  // the steps from x 23 to 24 and from y 11 to 12 cross cell edges.
  for (int y = 0; y < 24; ++y)
    for (int x = 16; x < 31; ++x) {
      ASSERT_NE(art.Lit(x * r, y * r), art.Lit((x + 1) * r, y * r)) << x << "," << y;
      if (y < 23) {
        ASSERT_NE(art.Lit(x * r, y * r), art.Lit(x * r, (y + 1) * r)) << x << "," << y;
      }
    }
}

TEST_F(InformationText, EighthBlocksFillTheirShareOfTheCellToTheDevicePixel) {
  const struct {
    char16_t glyph;
    int eighths;
    bool fromTop;
  } blocks[] = {{u'▁', 1, false}, {u'▂', 2, false}, {u'▃', 3, false}, {u'▅', 5, false},
                {u'▆', 6, false}, {u'▇', 7, false}, {u'▔', 1, true}};
  // Code page 437 has none of them: they reach the view as text of its own.
  vcl::CellTextView& view = Show({});
  QString line;
  for (const auto& block : blocks) line += QChar(block.glyph);
  view.AppendLine(line);
  Art art{DevicePixels(*view.viewport()), ExpectedPixelRatio()};
  for (int column = 0; column < static_cast<int>(std::size(blocks)); ++column) {
    const auto& block = blocks[column];
    SCOPED_TRACE(QString(QChar(block.glyph)).toStdString());
    // The share of the cell's device rows, the nearest whole number (a half rounds up).
    const int rows = static_cast<int>(std::lround(block.eighths * art.CellHeight() / 8.0));
    EXPECT_EQ(art.LitIn(column, 0), rows * art.CellWidth());
    for (int y = 0; y < art.CellHeight(); ++y) {
      const bool lit = block.fromTop ? y < rows : y >= art.CellHeight() - rows;
      for (int x = column * art.CellWidth(); x < (column + 1) * art.CellWidth(); ++x)
        ASSERT_EQ(art.Lit(x, y), lit) << "device pixel " << x << "," << y;
    }
  }
}

TEST_F(InformationText, KeysScrollToTheEndsAndByRowsAndPages) {
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) lines.push_back("line " + std::to_string(i));
  vcl::CellTextView& view = Show(lines);
  QScrollBar* bar = view.verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } steps[] = {
      {Qt::Key_End, Qt::ControlModifier, bar->maximum()},
      {Qt::Key_Home, Qt::ControlModifier, 0},
      {Qt::Key_Down, Qt::NoModifier, 1},
      {Qt::Key_PageDown, Qt::NoModifier, 1 + bar->pageStep()},
      {Qt::Key_PageUp, Qt::NoModifier, 1},
      {Qt::Key_Up, Qt::NoModifier, 0},
  };
  // Each step starts where the one before it left the bar, so the expected values hold only in
  // this order.
  for (const auto& step : steps) {
    QTest::keyClick(&view, step.key, step.modifiers);
    EXPECT_EQ(bar->value(), step.expected)
        << QKeySequence(step.key | step.modifiers).toString().toStdString();
  }
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  // The whole-number division counts full rows only. The lines are too short to wrap, so rows and
  // lines are the same here.
  EXPECT_EQ(view.TopRow() + view.viewport()->height() / view.CellSize().height(), 200)
      << "Ctrl+End shows the last line in the last full row";
}

TEST_F(InformationText, APressInACellsRightHalfPutsTheCaretAfterItsCharacter) {
  vcl::CellTextView& view = Show({"abcdefgh"});
  const QSize cell = view.CellSize();
  // Logical x within the cell where the press and the drag's end fall.
  const struct {
    const char* name;
    int x;
    const char* selected;  // by a drag from cell 2 to cell 4
  } cases[] = {{"left halves: before the characters", 1, "cd"},
               {"right halves: after them", cell.width() - 2, "de"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QPoint from(2 * cell.width() + c.x, cell.height() / 2);
    const QPoint to(4 * cell.width() + c.x, cell.height() / 2);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(view.SelectedText(), c.selected);
  }
}

TEST_F(InformationText, TheMouseSelectsAndCtrlCCopies) {
  vcl::CellTextView& view = Show({"first line", "second line"});
  const QSize cell = view.CellSize();
  // A point one pixel inside the cell's left edge, so that it stands for the place before that
  // character. Dragging from (6, 0) to (6, 1) therefore takes "line" from the first line and
  // "second" without the space after it.
  auto at = [&](int column, int row) {
    return QPoint(column * cell.width() + 1, row * cell.height() + cell.height() / 2);
  };
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at(6, 0));
  // A move names no button as its cause; the left button in the set of held buttons is what makes
  // it a drag.
  QMouseEvent move(QEvent::MouseMove, at(6, 1), view.viewport()->mapToGlobal(at(6, 1)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at(6, 1));
  EXPECT_EQ(view.SelectedText(), "line\nsecond");
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line");
}

TEST_F(InformationText, LongLinesWrapAfterASpaceThatFits) {
  vcl::CellTextView& view =
      Show({std::string(30, 'a') + " " + std::string(30, 'b'), std::string(100, 'c')});
  const int columns = view.viewport()->width() / view.CellSize().width();
  ASSERT_LT(columns, 61);
  // "aaa… " then "bbb…"; the word longer than a row is cut at the edge.
  EXPECT_EQ(view.RowCount(), 2 + (100 + columns - 1) / columns);

  // Lines that end at a row's edge take no row beyond it: the line after them, a band of
  // full blocks, starts on the next row.
  const struct {
    const char* name;
    QString line;
    int rows;
  } edges[] = {
      {"as wide as the row", QString(columns, 'x'), 1},
      {"two rows, cut inside a word", QString(2 * columns, 'x'), 2},
      {"a space in the row's last cell", QString(columns - 1, 'x') + ' ' + QString(5, 'y'), 2},
      {"a space just past the row", QString(columns, 'x') + ' ' + QString(5, 'y'), 2},
  };
  for (const auto& edge : edges) {
    SCOPED_TRACE(edge.name);
    view.Clear();
    view.AppendLine(edge.line);
    view.AppendLine(QString(4, QChar(0x2588)));
    EXPECT_EQ(view.RowCount(), edge.rows + 1);
    const QImage pixels = DevicePixels(*view.viewport());
    const int ratio = ExpectedPixelRatio();
    auto rowLit = [&](int row) {
      for (int y = row * view.CellSize().height() * ratio;
           y < (row + 1) * view.CellSize().height() * ratio; ++y)
        for (int x = 0; x < 4 * view.CellSize().width() * ratio; ++x)
          if (pixels.pixel(x, y) == kInk) return true;
      return false;
    };
    EXPECT_TRUE(rowLit(edge.rows)) << "the band is drawn on the row after the line's last";
  }
}

}  // namespace
