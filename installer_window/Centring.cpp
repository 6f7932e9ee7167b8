/*
 * Halves the space the window leaves free to get its top left corner.
 */
#include "Centring.h"

#include "os/Version.h"

TWindowPlace CentredPlace(std::uint32_t platformId, const os::RECT& workArea, int screenWidth,
                          int screenHeight, int windowWidth, int windowHeight) {
  // An area from y 28 to 768 and a window 300 high give top (740 - 300) / 2 = 220.
  if (platformId == os::VER_PLATFORM_WIN32_WINDOWS)
    return {(workArea.right - workArea.left - windowWidth) / 2,
            (workArea.bottom - workArea.top - windowHeight) / 2};
  return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}
