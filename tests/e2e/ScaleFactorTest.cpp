// The real executable on a desktop whose density asks for a fractional scale factor
// (Xft.dpi): the program scales by the nearest whole factor, so the artwork stays made of
// whole squares of pixels.
#include "EndToEndTest.h"

namespace {

using ScaleFactorEndToEnd = EndToEndTest;

// The X resources of the display for as long as it lives.
struct ScopedResources {
  explicit ScopedResources(const std::string& resources) { X11Session::SetResources(resources); }
  ~ScopedResources() { X11Session::SetResources(""); }
};

TEST_F(ScaleFactorEndToEnd, AFractionalDensityIsRoundedToAWholeFactor) {
  const struct {
    int dpi;
    int factor;  // 120 dpi is 1.25, 144 dpi 1.5
  } cases[] = {{120, 1}, {144, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("Xft.dpi " + std::to_string(c.dpi));
    ScopedResources dpi("Xft.dpi:\t" + std::to_string(c.dpi) + "\n");
    PutSampleRelease();
    InstallerProcess installer(InstallerExecutable(), release.Path());
    std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
    ASSERT_TRUE(window);
    const WindowGeometry place = X11Session::Geometry(*window);
    EXPECT_EQ(place.width, 400 * c.factor);
    EXPECT_EQ(place.height, 300 * c.factor);
    // Every artwork pixel of the label-free top-left corner is a square of one colour.
    const std::string pixels = X11Session::Pixels(*window, (release / "window.rgb").string());
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(place.width) * place.height * 3);
    auto at = [&](int x, int y) { return pixels.substr((y * place.width + x) * 3, 3); };
    int uneven = 0;
    for (int y = 0; y < 170 * c.factor; ++y)
      for (int x = 0; x < 170 * c.factor; ++x)
        if (at(x, y) != at(x - x % c.factor, y - y % c.factor)) ++uneven;
    EXPECT_EQ(uneven, 0) << "device pixels unlike the rest of their artwork pixel's square";
    ClickIn(*window, 90 * c.factor, 278 * c.factor);  // Exit
    EXPECT_EQ(installer.WaitForExit(10s), 0);
  }
}

}  // namespace
