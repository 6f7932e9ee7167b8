/*
 * Opens the release information from the Info link, closes it, opens it again and expects the same
 * place and the same pixels. Each showing is grabbed into a file in the release folder and read
 * back as a string, so comparing strings compares pictures. Both grabs are checked for size and
 * colour as well, and the test ends by leaving the program while the window is open.
 */
#include <fstream>
#include <iterator>

#include "EndToEndTest.h"

namespace {

using ReleaseInformationEndToEnd = EndToEndTest;

// The rgb: output is bare pixel data without a header. The command's result is not looked at: a
// grab that wrote no file reads back as an empty string, which ExpectWholeGrab rejects.
std::string WindowPixels(unsigned long window, const std::filesystem::path& file) {
  std::system(
      ("import -window " + std::to_string(window) + " -depth 8 rgb:" + file.string()).c_str());
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A grab that worked holds the whole window, 3 bytes a pixel, and more than one colour (the
// text on its background): two failed grabs would otherwise compare equal.
void ExpectWholeGrab(const std::string& pixels, const WindowGeometry& geometry) {
  // For the expected 418 by 342 window that is 428868 bytes.
  EXPECT_EQ(pixels.size(), 3u * static_cast<std::size_t>(geometry.width) *
                               static_cast<std::size_t>(geometry.height));
  // Compares each pixel from the second on with the first and stops at the first difference.
  bool twoColours = false;
  for (std::size_t i = 3; !twoColours && i + 3 <= pixels.size(); i += 3)
    twoColours = pixels.compare(i, 3, pixels, 0, 3) != 0;
  EXPECT_TRUE(twoColours) << "the grab is one flat colour";
}

TEST_F(ReleaseInformationEndToEnd, InfoOpensItAndAfterClosingShowsItAgainAsItWas) {
  PutSampleRelease();
  InstallerProcess installer(InstallerExecutable(), release.Path());
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);

  ClickIn(*window, 30, 184);  // the Info link
  std::optional<unsigned long> information = X11Session::WaitForWindow("Release Information.", 10s);
  ASSERT_TRUE(information) << "no release information window";
  WindowGeometry first = X11Session::Geometry(*information);
  EXPECT_EQ(first, (WindowGeometry{221, 117, 418, 342}));
  std::string firstPixels = WindowPixels(*information, release / "first.rgb");
  ExpectWholeGrab(firstPixels, first);
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/release-information.png");

  X11Session::Close(*information);
  // The old window must be gone before the next click, or the wait after it could find that one
  // instead of a new one.
  ASSERT_TRUE(X11Session::WaitForNoWindow("Release Information.", 10s));
  EXPECT_TRUE(installer.Running()) << "closing it never ends the program";

  ClickIn(*window, 30, 184);
  information = X11Session::WaitForWindow("Release Information.", 10s);
  ASSERT_TRUE(information);
  EXPECT_EQ(X11Session::Geometry(*information), first);
  const std::string secondPixels = WindowPixels(*information, release / "second.rgb");
  ExpectWholeGrab(secondPixels, first);
  EXPECT_EQ(secondPixels, firstPixels) << "the same text in the same place";

  ClickIn(*window, 90, 278);  // Exit, with the information window open
  EXPECT_EQ(installer.WaitForExit(10s), 0);
  EXPECT_TRUE(X11Session::VisibleWindows("Release Information.").empty());
}

}  // namespace
