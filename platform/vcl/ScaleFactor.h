// How the windows follow the screen's density.
#pragma once

namespace vcl {

// Makes the toolkit scale by whole factors only: the screen's factor (from Xft.dpi or the
// platform) and a QT_SCALE_FACTOR are rounded to the nearest integer, at least 1. The forms
// are pixel art laid out at 96 pixels per inch; a fractional factor would double some of
// their rows and columns and not others. Call before the QApplication is created.
void UseWholeScaleFactors();

}  // namespace vcl
