#include "BoxGlyphs.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vcl {
namespace {

constexpr char16_t kFirst = 0x2500;
constexpr char16_t kLast = 0x259F;
constexpr int W = kGlyphGridWidth;
constexpr int H = kGlyphGridHeight;

// Line weights of an arm that leaves the centre towards one edge.
enum Weight { kNone = 0, kLight = 1, kHeavy = 2, kDouble = 3 };

struct Band {
  int from, to;  // [from, to)
};

// The lines that run in one direction: how long the cell is that way, and where across the
// cell a light (one pixel), heavy (two) or double line (two light ones a pixel apart) lies.
struct Direction {
  bool horizontal;
  int length;
  Band light, heavy;
  int doubles[2];  // the upper or left line of a double one, then the other
};
constexpr Direction kHorizontal{true, W, {5, 6}, {5, 7}, {4, 6}};
constexpr Direction kVertical{false, H, {3, 4}, {3, 5}, {2, 4}};

// The arms of U+2500 to U+257F as "LRUD" weights; 'd' marks dashes and diagonals, which are
// drawn apart. Rounded corners (U+256D to U+2570) are drawn as square ones, as 8 x 12 leaves
// no room for an arc.
constexpr const char* kArms[128] = {
    "1100", "2200", "0011", "0022", "d",    "d",    "d",    "d",    "d",    "d",    "d",    "d",
    "0101", "0201", "0102", "0202", "1001", "2001", "1002", "2002", "0110", "0210", "0120", "0220",
    "1010", "2010", "1020", "2020", "0111", "0211", "0121", "0112", "0122", "0221", "0212", "0222",
    "1011", "2011", "1021", "1012", "1022", "2021", "2012", "2022", "1101", "2101", "1201", "2201",
    "1102", "2102", "1202", "2202", "1110", "2110", "1210", "2210", "1120", "2120", "1220", "2220",
    "1111", "2111", "1211", "2211", "1121", "1112", "1122", "2121", "1221", "2112", "1212", "2221",
    "2212", "2122", "1222", "2222", "d",    "d",    "d",    "d",    "3300", "0033", "0301", "0103",
    "0303", "3001", "1003", "3003", "0310", "0130", "0330", "3010", "1030", "3030", "0311", "0133",
    "0333", "3011", "1033", "3033", "3301", "1103", "3303", "3310", "1130", "3330", "3311", "1133",
    "3333", "0101", "1001", "1010", "0110", "d",    "d",    "d",    "1000", "0010", "0100", "0001",
    "2000", "0020", "0200", "0002", "1200", "0012", "2100", "0021",
};

using Shape = std::vector<QRect>;

void Fill(Shape& shape, int x0, int x1, int y0, int y1) {
  if (x1 > x0 && y1 > y0) shape.emplace_back(x0, y0, x1 - x0, y1 - y0);
}

// Fills [from, to) along `along` and `band` across it.
void FillAlong(Shape& shape, const Direction& along, int from, int to, Band band) {
  if (along.horizontal)
    Fill(shape, from, to, band.from, band.to);
  else
    Fill(shape, band.from, band.to, from, to);
}

// One arm running along `along` from its start edge (left, top) or its far edge to the
// centre. `opposite` is the weight of the arm from the other edge, `before` and `after` those
// of the perpendicular arms (up and down for a horizontal arm). An arm stops at the
// perpendicular line. A line of a double arm that meets a double perpendicular turns at its
// nearer line where the perpendicular goes on that side, else runs on to the farther one; a
// single arm that meets it reaches the nearer line, the farther one at a corner, and runs
// through where the opposite arm goes on.
void Arm(Shape& shape, const Direction& along, const Direction& across, int weight, bool fromStart,
         int opposite, int before, int after) {
  if (weight == kNone) return;
  const int perpendicular = std::max(before, after);
  const bool perpendicularDouble = before == kDouble || after == kDouble;
  const int nearLine = across.doubles[fromStart ? 0 : 1];
  const int farLine = across.doubles[fromStart ? 1 : 0];
  auto end = [&](bool toFarLine) {
    const int line = toFarLine ? farLine : nearLine;
    return fromStart ? line + 1 : line;
  };
  auto extent = [&](int endAt) {
    return fromStart ? std::pair{0, endAt} : std::pair{endAt, along.length};
  };
  auto plain = [&]() {  // where the arm stops when the perpendicular is no double line
    if (perpendicular == kNone) return along.length / 2;
    const Band band = perpendicular == kHeavy ? across.heavy : across.light;
    return fromStart ? band.to : band.from;
  };
  if (weight != kDouble) {
    int endAt = plain();
    if (perpendicularDouble)
      endAt = opposite != kNone ? along.length / 2 : end(before == kNone || after == kNone);
    const auto [from, to] = extent(endAt);
    FillAlong(shape, along, from, to, weight == kHeavy ? along.heavy : along.light);
    return;
  }
  for (int strand = 0; strand < 2; ++strand) {
    int endAt = plain();
    if (perpendicularDouble) endAt = end(!(strand == 0 ? before == kDouble : after == kDouble));
    const auto [from, to] = extent(endAt);
    FillAlong(shape, along, from, to, {along.doubles[strand], along.doubles[strand] + 1});
  }
}

Shape Arms(int left, int right, int up, int down) {
  Shape shape;
  Arm(shape, kHorizontal, kVertical, left, true, right, up, down);
  Arm(shape, kHorizontal, kVertical, right, false, left, up, down);
  Arm(shape, kVertical, kHorizontal, up, true, down, left, right);
  Arm(shape, kVertical, kHorizontal, down, false, up, left, right);
  return shape;
}

// A dashed line of `count` dashes with a pixel between them.
Shape Dashes(bool horizontal, Weight weight, int count) {
  Shape shape;
  const Direction& along = horizontal ? kHorizontal : kVertical;
  const int length = along.length;
  const Band band = weight == kHeavy ? along.heavy : along.light;
  for (int i = 0; i < count; ++i) {
    const int from = i * length / count, to = (i + 1) * length / count - 1;
    FillAlong(shape, along, from, to, band);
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
