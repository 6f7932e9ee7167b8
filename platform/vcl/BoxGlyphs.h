// The box-drawing and block characters (U+2500 to U+259F, the shades included) as shapes of
// their own, the way terminal emulators draw them: lines meet their neighbours' lines at the
// cell edges and blocks fill their cells, so text art joins with no seam, whatever the font.
#pragma once

#include <QColor>
#include <QRect>
#include <vector>

class QPainter;

namespace vcl {

// The grid on which the shapes are designed: the OEM terminal font's 8 x 12 cell.
inline constexpr int kGlyphGridWidth = 8;
inline constexpr int kGlyphGridHeight = 12;

// True for the characters that DrawBoxGlyph draws.
bool IsBoxGlyph(char16_t character);

// The character's shape: the filled pixels of its 8 x 12 grid as rectangles (which may
// overlap). Empty for a character that is not a box glyph.
const std::vector<QRect>& BoxGlyphShape(char16_t character);

// Fills the character's shape in `colour` over the cell `cell` (logical pixels of the
// painter's device). The grid is stretched to the cell; the edges are rounded to device
// pixels from the cell's place on the device, so cells side by side share their edges at
// any scale factor.
void DrawBoxGlyph(QPainter& painter, const QRect& cell, char16_t character, const QColor& colour);

}  // namespace vcl
