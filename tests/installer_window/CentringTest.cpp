#include <gtest/gtest.h>

#include "Centring.h"
#include "os/Version.h"

namespace {

TEST(Centring, BothPlatformFamilies) {
  struct Case {
    std::uint32_t platform;
    os::RECT workArea;
    int screenWidth, screenHeight;
    int left, top;
  };
  constexpr auto kNT = os::VER_PLATFORM_WIN32_NT;
  constexpr auto k95 = os::VER_PLATFORM_WIN32_WINDOWS;
  const Case cases[] = {
      {kNT, {0, 0, 1024, 740}, 1024, 768, 312, 234},  // the work area does not count
      {kNT, {}, 800, 600, 200, 150},
      {kNT, {}, 399, 295, 0, -2},  // one and five pixels smaller than the window
      {kNT, {}, 395, 299, -2, 0},
      {kNT, {}, 501, 401, 50, 50},                     // odd differences lose their half pixel
      {0, {}, 1024, 768, 312, 234},                    // Win32s: not the Windows 95 family
      {k95, {0, 0, 1024, 740}, 1024, 768, 312, 220},   // task bar at the bottom
      {k95, {0, 28, 1024, 768}, 1024, 768, 312, 220},  // at the top: its edge is not added
      {k95, {60, 0, 1024, 768}, 1024, 768, 282, 234},  // at the left
      {k95, {0, 0, 399, 295}, 1024, 768, 0, -2},
  };
  for (const Case& c : cases) {
    TWindowPlace place =
        CentredPlace(c.platform, c.workArea, c.screenWidth, c.screenHeight, 400, 300);
    EXPECT_EQ(place.left, c.left) << c.platform << " " << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(place.top, c.top) << c.platform << " " << c.screenWidth << "x" << c.screenHeight;
  }
}

TEST(Centring, TheVersionQueryReportsTheNtFamily) {
  os::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  EXPECT_TRUE(os::GetVersionExA(&info));
  EXPECT_EQ(info.dwPlatformId, os::VER_PLATFORM_WIN32_NT);
  info.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(os::GetVersionExA(&info)) << "a record of the wrong size is refused";
}

}  // namespace
