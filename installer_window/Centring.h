// Where the installer window goes on the screen.
#pragma once

#include <cstdint>

#include "os/Screen.h"

struct TWindowPlace {
  int left;
  int top;
};

// On the Windows 95 family (platform identifier 1) the window is centred in the work area's
// width and height, as if the work area began at the screen's corner; on any other
// platform it is centred on the screen. Halves truncate toward zero, so a window larger
// than the screen by 5 pixels goes to -2.
TWindowPlace CentredPlace(std::uint32_t platformId, const os::RECT& workArea, int screenWidth,
                          int screenHeight, int windowWidth, int windowHeight);
