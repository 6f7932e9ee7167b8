// A whole installation on the real executable: the Install link, the Install button, the run
// into the current directory (where the directory list starts) and the Exit link; and the
// same with a damaged archive.
#include "InstallEndToEnd.h"

namespace {

using namespace install_e2e;

TEST_F(InstallEndToEnd, EveryFileOfAThreeVolumeArchiveArrivesAndTheStatusShows) {
  std::vector<mkrar::Item> items = {File("README.TXT", 1, 2000), File("docs/manual.txt", 2, 7000),
                                    File("program/data.bin", 3, 5000),
                                    File("program/empty.cfg", 4, 0)};
  WriteArchive(items);
  ASSERT_EQ(volumes_.size(), 3u);
  InstallerProcess installer(Executable(), release.Path());
  unsigned long window = StartAndPressInstall(installer);
  ASSERT_NE(window, 0u);

  std::map<std::string, std::string> expected;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) expected[items[i].name] = items[i].data;
  int yellow = 0;
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       (Installed() != expected || yellow == 0) && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
    yellow = YellowPixelsOfTheStatus(window);
  }
  EXPECT_EQ(Installed(), expected);
  EXPECT_GT(yellow, 20) << "the status reads in yellow";
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/progress-page.png");

  ClickIn(window, kExitLinkX, kExitLinkY);
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

TEST_F(InstallEndToEnd, ADamagedArchiveEndsWithTheWarningAndLeavesNoDamagedFile) {
  mkrar::Item damaged = File("program/data.bin", 3, 5000);
  damaged.crcOverride = 0xDEADBEEF;
  WriteArchive({File("README.TXT", 1, 2000), File("docs/manual.txt", 2, 7000), damaged,
                File("program/later.cfg", 4, 100)});
  InstallerProcess installer(Executable(), release.Path());
  ASSERT_NE(StartAndPressInstall(installer), 0u);

  std::optional<unsigned long> box = X11Session::WaitForWindow("Warning", 20s);
  ASSERT_TRUE(box) << "no warning box";
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/damaged-archive.png");
  EXPECT_TRUE(installer.Running()) << "the program waits for the box";
  EXPECT_EQ(Installed(),
            (std::map<std::string, std::string>{{"README.TXT", Contents(1, 2000)},
                                                {"docs/manual.txt", Contents(2, 7000)}}))
      << "the files before the damaged one, and nothing else";
  X11Session::PressKey(*box, "Return");
  EXPECT_EQ(installer.WaitForExit(10s), 0);
  EXPECT_EQ(Installed().count("program/later.cfg"), 0u) << "the run ended at the error";
}

}  // namespace
