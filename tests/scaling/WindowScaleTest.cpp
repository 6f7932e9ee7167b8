// The windows at a whole scale factor: their logical sizes as designed, every logical pixel
// of the artwork a square of device pixels of its own colour.
#include <gtest/gtest.h>

#include "InstallerWindowTest.h"
#include "ScaledWindows.h"
#include "vcl/Graphics.h"

namespace {

using WindowScale = InstallerWindowTest;

TEST_F(WindowScale, TheFactorIsWholeAndTheWindowsKeepTheirDesignedSizes) {
  StartUp(kSampleIni);
  const int ratio = ExpectedPixelRatio();
  EXPECT_EQ(Form1->Widget()->devicePixelRatioF(), ratio);
  EXPECT_EQ(Form1->Widget()->size(), QSize(400, 300));
  EXPECT_EQ(DevicePixels(*Form1->Widget()).size(), QSize(400 * ratio, 300 * ratio));
  Form2->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2->Widget()));
  EXPECT_EQ(Form2->Width(), 418);
  EXPECT_EQ(Form2->Height(), 342);
  EXPECT_EQ(DevicePixels(*Form2->Widget()).size(), Form2->Widget()->size() * ratio);
}

TEST_F(WindowScale, TheArtworkIsPixelExact) {
  StartUp(kSampleIni);
  const int ratio = ExpectedPixelRatio();
  const QImage artwork =
      vcl::LoadResourceImage("artwork.bmp").convertToFormat(QImage::Format_RGB32);
  const QImage shown = DevicePixels(*Form1->Widget());
  ASSERT_EQ(shown.size(), artwork.size() * ratio);
  // The top-left corner carries no label: there the screen shows the artwork alone.
  int wrong = 0;
  for (int y = 0; y < 170 * ratio; ++y)
    for (int x = 0; x < 170 * ratio; ++x)
      if (shown.pixel(x, y) != artwork.pixel(x / ratio, y / ratio)) ++wrong;
  EXPECT_EQ(wrong, 0) << "device pixels that are not their artwork pixel's colour";
}

}  // namespace
