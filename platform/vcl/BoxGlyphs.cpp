#include "BoxGlyphs.h"

#include <QPaintDevice>
#include <QPainter>
#include <array>
#include <cmath>

namespace vcl {
namespace {

constexpr char16_t kFirst = 0x2500;
constexpr char16_t kLast = 0x259F;
constexpr int W = kGlyphGridWidth;
constexpr int H = kGlyphGridHeight;

// Line weights of an arm that leaves the centre towards one edge.
enum Weight { kNone = 0, kLight = 1, kHeavy = 2, kDouble = 3 };

// Where the lines run. A light line is one pixel, a heavy one two; a double line is two light
// lines with a pixel between them.
struct Band {
  int from, to;  // [from, to)
};
constexpr Band kLightColumn{3, 4}, kHeavyColumn{3, 5};
constexpr Band kLightRow{5, 6}, kHeavyRow{5, 7};
constexpr int kDoubleColumns[2] = {2, 4};  // the left and right line of ║
constexpr int kDoubleRows[2] = {4, 6};     // the upper and lower line of ═

// The arms of U+2500 to U+257F as "LRUD" weights; 'd' marks dashes and diagonals, which are
// drawn apart. Rounded corners (U+256D to U+2570) are drawn as square ones, as 8 x 12 leaves
// no room for an arc.
constexpr const char* kArms[128] = {
    "1100", "2200", "0011", "0022", "d",    "d",    "d",    "d",    "d", "d", "d", "d",  // 2500
    "0101", "0201", "0102", "0202", "1001", "2001", "1002", "2002",                      // 250C
    "0110", "0210", "0120", "0220", "1010", "2010", "1020", "2020",                      // 2514
    "0111", "0211", "0121", "0112", "0122", "0221", "0212", "0222",                      // 251C
    "1011", "2011", "1021", "1012", "1022", "2021", "2012", "2022",                      // 2524
    "1101", "2101", "1201", "2201", "1102", "2102", "1202", "2202",                      // 252C
    "1110", "2110", "1210", "2210", "1120", "2120", "1220", "2220",                      // 2534
    "1111", "2111", "1211", "2211", "1121", "1112", "1122", "2121",                      // 253C
    "1221", "2112", "1212", "2221", "2212", "2122", "1222", "2222",                      // 2544
    "d",    "d",    "d",    "d",                                                         // 254C
    "3300", "0033", "0301", "0103", "0303", "3001", "1003", "3003",                      // 2550
    "0310", "0130", "0330", "3010", "1030", "3030", "0311", "0133",                      // 2558
    "0333", "3011", "1033", "3033", "3301", "1103", "3303", "3310",                      // 2560
    "1130", "3330", "3311", "1133", "3333",                                              // 2568
    "0101", "1001", "1010", "0110", "d",    "d",    "d",                                 // 256D
    "1000", "0010", "0100", "0001", "2000", "0020", "0200", "0002",                      // 2574
    "1200", "0012", "2100", "0021",                                                      // 257C
};

using Shape = std::vector<QRect>;

void Fill(Shape& shape, int x0, int x1, int y0, int y1) {
  if (x1 > x0 && y1 > y0) shape.emplace_back(x0, y0, x1 - x0, y1 - y0);
}

// The arms of a box-drawing character. A line of a double arm that meets a double
// perpendicular turns or stops at the nearer or the farther line of it, as the corner
// demands; a light arm that meets a double perpendicular reaches its nearer line, or the
// farther one where the double line turns (a corner) instead of running through.
Shape Arms(int left, int right, int up, int down) {
  Shape shape;
  const int horizontal = std::max(left, right), vertical = std::max(up, down);
  const bool doubleAcross = left == kDouble || right == kDouble;
  const bool doubleUpright = up == kDouble || down == kDouble;
  const Band column = vertical == kHeavy ? kHeavyColumn : kLightColumn;
  const Band row = horizontal == kHeavy ? kHeavyRow : kLightRow;

  // Horizontal arms: [x0, x1) for the left one, [x1', W) for the right one.
  auto horizontalArm = [&](int weight, bool isLeft) {
    if (weight == kNone) return;
    const bool straight = left != kNone && right != kNone;
    if (weight != kDouble) {
      Band band = weight == kHeavy ? kHeavyRow : kLightRow;
      int end;  // the arm runs from its edge to here (left) or from here (right)
      if (vertical == kNone) {
        end = W / 2;
      } else if (!doubleUpright) {
        end = isLeft ? column.to : column.from;
      } else if (straight) {
        end = W / 2;  // runs through between the two lines
      } else {
        const bool corner = up == kNone || down == kNone;
        const int nearLine = isLeft ? kDoubleColumns[0] : kDoubleColumns[1];
        const int farLine = isLeft ? kDoubleColumns[1] : kDoubleColumns[0];
        const int line = corner ? farLine : nearLine;
        end = isLeft ? line + 1 : line;
      }
      if (isLeft)
        Fill(shape, 0, end, band.from, band.to);
      else
        Fill(shape, end, W, band.from, band.to);
      return;
    }
    for (int strand = 0; strand < 2; ++strand) {
      const int y = kDoubleRows[strand];
      int end;
      if (vertical == kNone) {
        end = W / 2;
      } else if (!doubleUpright) {
        end = isLeft ? column.to : column.from;
      } else {
        // The upper line turns up where there is an upper double arm, else runs on to the far
        // line; the lower line likewise with the lower arm.
        const bool turnsHere = strand == 0 ? up == kDouble : down == kDouble;
        const int nearLine = isLeft ? kDoubleColumns[0] : kDoubleColumns[1];
        const int farLine = isLeft ? kDoubleColumns[1] : kDoubleColumns[0];
        const int line = turnsHere ? nearLine : farLine;
        end = isLeft ? line + 1 : line;
      }
      if (isLeft)
        Fill(shape, 0, end, y, y + 1);
      else
        Fill(shape, end, W, y, y + 1);
    }
  };
  auto verticalArm = [&](int weight, bool isUp) {
    if (weight == kNone) return;
    const bool straight = up != kNone && down != kNone;
    if (weight != kDouble) {
      Band band = weight == kHeavy ? kHeavyColumn : kLightColumn;
      int end;
      if (horizontal == kNone) {
        end = H / 2;
      } else if (!doubleAcross) {
        end = isUp ? row.to : row.from;
      } else if (straight) {
        end = H / 2;
      } else {
        const bool corner = left == kNone || right == kNone;
        const int nearLine = isUp ? kDoubleRows[0] : kDoubleRows[1];
        const int farLine = isUp ? kDoubleRows[1] : kDoubleRows[0];
        const int line = corner ? farLine : nearLine;
        end = isUp ? line + 1 : line;
      }
      if (isUp)
        Fill(shape, band.from, band.to, 0, end);
      else
        Fill(shape, band.from, band.to, end, H);
      return;
    }
    for (int strand = 0; strand < 2; ++strand) {
      const int x = kDoubleColumns[strand];
      int end;
      if (horizontal == kNone) {
        end = H / 2;
      } else if (!doubleAcross) {
        end = isUp ? row.to : row.from;
      } else {
        const bool turnsHere = strand == 0 ? left == kDouble : right == kDouble;
        const int nearLine = isUp ? kDoubleRows[0] : kDoubleRows[1];
        const int farLine = isUp ? kDoubleRows[1] : kDoubleRows[0];
        const int line = turnsHere ? nearLine : farLine;
        end = isUp ? line + 1 : line;
      }
      if (isUp)
        Fill(shape, x, x + 1, 0, end);
      else
        Fill(shape, x, x + 1, end, H);
    }
  };
  horizontalArm(left, true);
  horizontalArm(right, false);
  verticalArm(up, true);
  verticalArm(down, false);
  return shape;
}

// A dashed line of `count` dashes with a pixel between them.
Shape Dashes(bool horizontal, Weight weight, int count) {
  Shape shape;
  const int length = horizontal ? W : H;
  const Band band = horizontal ? (weight == kHeavy ? kHeavyRow : kLightRow)
                               : (weight == kHeavy ? kHeavyColumn : kLightColumn);
  for (int i = 0; i < count; ++i) {
    const int from = i * length / count, to = (i + 1) * length / count - 1;
    if (horizontal)
      Fill(shape, from, to, band.from, band.to);
    else
      Fill(shape, band.from, band.to, from, to);
  }
  return shape;
}

// One pixel per row from corner to corner.
void Diagonal(Shape& shape, bool rising) {
  for (int y = 0; y < H; ++y) {
    const int x = (rising ? H - 1 - y : y) * W / H;
    Fill(shape, x, x + 1, y, y + 1);
  }
}

Shape LineShape(char16_t character) {
  const int index = character - kFirst;
  const char* arms = kArms[index];
  if (arms[0] != 'd') return Arms(arms[0] - '0', arms[1] - '0', arms[2] - '0', arms[3] - '0');
  Shape shape;
  switch (character) {
    case 0x2504:
      return Dashes(true, kLight, 3);
    case 0x2505:
      return Dashes(true, kHeavy, 3);
    case 0x2506:
      return Dashes(false, kLight, 3);
    case 0x2507:
      return Dashes(false, kHeavy, 3);
    case 0x2508:
      return Dashes(true, kLight, 4);
    case 0x2509:
      return Dashes(true, kHeavy, 4);
    case 0x250A:
      return Dashes(false, kLight, 4);
    case 0x250B:
      return Dashes(false, kHeavy, 4);
    case 0x254C:
      return Dashes(true, kLight, 2);
    case 0x254D:
      return Dashes(true, kHeavy, 2);
    case 0x254E:
      return Dashes(false, kLight, 2);
    case 0x254F:
      return Dashes(false, kHeavy, 2);
    case 0x2571:
      Diagonal(shape, true);
      break;
    case 0x2572:
      Diagonal(shape, false);
      break;
    case 0x2573:
      Diagonal(shape, true);
      Diagonal(shape, false);
      break;
  }
  return shape;
}

// Eighths of the cell's height, rounded to whole pixels.
int EighthsHigh(int eighths) { return (eighths * H + 4) / 8; }

// The shades: a quarter, half or three quarters of the pixels, in patterns that tile.
Shape ShadeShape(int shade) {
  Shape shape;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const bool quarter = (x + 2 * (y % 2)) % 4 == 0;
      const bool lit = shade == 1   ? quarter
                       : shade == 2 ? (x + y) % 2 == 0
                                    : !((x + 2 * (y % 2) + 2) % 4 == 0);
      if (lit) Fill(shape, x, x + 1, y, y + 1);
    }
  return shape;
}

Shape BlockShape(char16_t character) {
  Shape shape;
  const int halfW = W / 2, halfH = H / 2;
  auto quadrants = [&](bool upperLeft, bool upperRight, bool lowerLeft, bool lowerRight) {
    if (upperLeft) Fill(shape, 0, halfW, 0, halfH);
    if (upperRight) Fill(shape, halfW, W, 0, halfH);
    if (lowerLeft) Fill(shape, 0, halfW, halfH, H);
    if (lowerRight) Fill(shape, halfW, W, halfH, H);
  };
  switch (character) {
    case 0x2580:
      Fill(shape, 0, W, 0, halfH);
      break;
    case 0x2590:
      Fill(shape, halfW, W, 0, H);
      break;
    case 0x2591:
      return ShadeShape(1);
    case 0x2592:
      return ShadeShape(2);
    case 0x2593:
      return ShadeShape(3);
    case 0x2594:
      Fill(shape, 0, W, 0, EighthsHigh(1));
      break;
    case 0x2595:
      Fill(shape, W - W / 8, W, 0, H);
      break;
    case 0x2596:
      quadrants(false, false, true, false);
      break;
    case 0x2597:
      quadrants(false, false, false, true);
      break;
    case 0x2598:
      quadrants(true, false, false, false);
      break;
    case 0x2599:
      quadrants(true, false, true, true);
      break;
    case 0x259A:
      quadrants(true, false, false, true);
      break;
    case 0x259B:
      quadrants(true, true, true, false);
      break;
    case 0x259C:
      quadrants(true, true, false, true);
      break;
    case 0x259D:
      quadrants(false, true, false, false);
      break;
    case 0x259E:
      quadrants(false, true, true, false);
      break;
    case 0x259F:
      quadrants(false, true, true, true);
      break;
    default:
      if (character <= 0x2588)  // lower one to eight eighths
        Fill(shape, 0, W, H - EighthsHigh(character - 0x2580), H);
      else  // left seven to one eighths
        Fill(shape, 0, W * (0x2590 - character) / 8, 0, H);
  }
  return shape;
}

const std::array<Shape, kLast - kFirst + 1>& Shapes() {
  static const auto shapes = [] {
    std::array<Shape, kLast - kFirst + 1> table;
    for (char16_t c = kFirst; c <= kLast; ++c)
      table[c - kFirst] = c < 0x2580 ? LineShape(c) : BlockShape(c);
    return table;
  }();
  return shapes;
}

}  // namespace

bool IsBoxGlyph(char16_t character) { return character >= kFirst && character <= kLast; }

const std::vector<QRect>& BoxGlyphShape(char16_t character) {
  static const Shape none;
  return IsBoxGlyph(character) ? Shapes()[character - kFirst] : none;
}

void DrawBoxGlyph(QPainter& painter, const QRect& cell, char16_t character, const QColor& colour) {
  const Shape& shape = BoxGlyphShape(character);
  if (shape.empty()) return;
  // Device pixels: the painter's transform (a translation in logical pixels) and the
  // device's ratio, with every edge rounded on its own.
  const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  const QTransform toLogical = painter.worldTransform();
  painter.save();
  painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  auto device = [&](qreal logical) { return static_cast<int>(std::lround(logical * ratio)); };
  for (const QRect& part : shape) {
    const QPointF topLeft =
        toLogical.map(QPointF(cell.x() + qreal(part.left()) * cell.width() / W,
                              cell.y() + qreal(part.top()) * cell.height() / H));
    const QPointF bottomRight =
        toLogical.map(QPointF(cell.x() + qreal(part.right() + 1) * cell.width() / W,
                              cell.y() + qreal(part.bottom() + 1) * cell.height() / H));
    const int x0 = device(topLeft.x()), y0 = device(topLeft.y());
    painter.fillRect(QRect(x0, y0, device(bottomRight.x()) - x0, device(bottomRight.y()) - y0),
                     colour);
  }
  painter.restore();
}

}  // namespace vcl
