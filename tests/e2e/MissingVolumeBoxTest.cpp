// A volume missing in the middle of an installation, under a real window manager: the
// warning box "File open error", whose text alone would make it narrower than its title
// bar, shows its whole title and is centred by its frame.
#include <filesystem>

#include "RarWriter.h"
#include "WindowManagerEndToEnd.h"

namespace {

using MissingVolumeEndToEnd = WindowManagerEndToEnd;

TEST_F(MissingVolumeEndToEnd, TheFileOpenErrorBoxFitsItsTitle) {
  mkrar::Item item;
  item.name = "data.bin";
  item.data = std::string(14000, 'x');
  mkrar::Options options;
  options.naming = mkrar::Naming::Old;
  options.volumeSize = 6000;
  std::vector<std::string> volumes =
      mkrar::WriteArchive((ProgramFolder() / "disk1.rar").string(), {item}, options);
  ASSERT_GE(volumes.size(), 2u);
  std::filesystem::remove(volumes.back());
  PutSampleRelease();  // its install.ini names disk1.rar

  InstallerProcess installer(ProgramFolder() / "install", release.Path());
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);
  ClickIn(*window, 30, 215);   // the Install link
  ClickIn(*window, 276, 228);  // the Install button
  std::optional<unsigned long> box = ExpectFramedBoxFitsAndIsCentred("Warning");
  ASSERT_TRUE(box);
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/file-open-error-openbox.png");
  EXPECT_TRUE(X11Session::Answer(*box, "Return"));
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

}  // namespace
