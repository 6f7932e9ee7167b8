// Reading the screen's pixels for the installation tests (kept apart: Xlib's macros clash
// with GoogleTest's names).
#pragma once

#include <functional>

// The pixels of the screen rectangle for which `wanted(red, green, blue)` holds (0 to 255
// each); 0 when the display cannot be read.
int CountScreenPixels(int left, int top, int width, int height,
                      const std::function<bool(unsigned, unsigned, unsigned)>& wanted);
