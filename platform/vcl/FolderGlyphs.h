// The directory list's folder pictures, 16 × 16 pixels, drawn in the classic 16 colours: an
// open folder for the chosen directory and those above it, a closed one for the others.
#pragma once

#include <QImage>

namespace vcl {

inline constexpr int kFolderGlyphSize = 16;

const QImage& OpenFolderGlyph();
const QImage& ClosedFolderGlyph();

}  // namespace vcl
