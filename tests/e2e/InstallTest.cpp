// A whole installation on the real executable: the Install link, the Install button, the run
// into the current directory (where the directory list starts) and the Exit link; the same
// with a damaged archive, and with archives of RAR 2.0 and RAR 5 compressed data.
#include "Compress.h"
#include "InstallEndToEnd.h"
#include "SyntheticData.h"

namespace {

using namespace install_e2e;

// The 14,000 bytes of data exceed two volumes of the default size 6000, hence three. In the data's
// order docs/manual.txt covers bytes 2000 to 9000 and program/data.bin 9000 to 14,000, so each
// runs over a volume boundary. The empty file checks that an entry without data still arrives.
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
  // The count starts at 0, so the status is sampled at least once even when the files are complete
  // at the first look. Running out of time only ends the loop; the expectations below then report
  // what is missing.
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
  // The damaged file stands third of four: the two before it must stay, and the one after it shows
  // whether the run went on.
  WriteArchive({File("README.TXT", 1, 2000), File("docs/manual.txt", 2, 7000), damaged,
                File("program/later.cfg", 4, 100)});
  InstallerProcess installer(Executable(), release.Path());
  ASSERT_NE(StartAndPressInstall(installer), 0u);

  std::optional<unsigned long> box = X11Session::WaitForWindow("Warning", 20s);
  ASSERT_TRUE(box) << "no warning box";
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/damaged-archive.png");
  EXPECT_TRUE(installer.Running()) << "the program waits for the box";
  // Compared while the box is still open, so the damaged file must be gone before the user
  // answers. Installed() lists every regular file but the release's own three, so a leftover piece
  // under another name would fail here too.
  EXPECT_EQ(Installed(),
            (std::map<std::string, std::string>{{"README.TXT", Contents(1, 2000)},
                                                {"docs/manual.txt", Contents(2, 7000)}}))
      << "the files before the damaged one, and nothing else";
  X11Session::PressKey(*box, "Return");
  EXPECT_EQ(installer.WaitForExit(10s), 0);
  EXPECT_EQ(Installed().count("program/later.cfg"), 0u) << "the run ended at the error";
}

TEST_F(InstallEndToEnd, AVolumeMissingWhereAFileBeginsEndsWithTheWarningAndTheFilesBeforeIt) {
  mkrar::Item second = File("docs/manual.txt", 2, 700);
  // Both files, 2700 bytes together, are well below the volume size of 6000; this flag is what
  // puts the second into a volume of its own. The volume removed below therefore starts with a
  // whole file, and no file is left half read at the gap.
  second.beginsVolume = true;
  WriteArchive({File("README.TXT", 1, 2000), second});
  ASSERT_EQ(volumes_.size(), 2u);
  fs::remove(volumes_[1]);
  InstallerProcess installer(Executable(), release.Path());
  ASSERT_NE(StartAndPressInstall(installer), 0u);

  std::optional<unsigned long> box = X11Session::WaitForWindow("Warning", 20s);
  ASSERT_TRUE(box) << "no warning box: the run took the missing volume for the archive's end";
  EXPECT_EQ(Installed(), (std::map<std::string, std::string>{{"README.TXT", Contents(1, 2000)}}));
  EXPECT_TRUE(X11Session::Answer(*box, "Return"));
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

TEST_F(InstallEndToEnd, ARar20CompressedVolumeSetInstallsEveryFile) {
  mkrar::Item sound;
  sound.name = "music/theme.raw";
  sound.data = mkrar::synthetic::Waveform16(8000, 2, 21);
  std::vector<mkrar::Item> files = {File("README.TXT", 1, 2000), File("program/empty.cfg", 4, 0)};
  for (const char* name : {"docs/manual.txt", "program/data.bin"}) {
    mkrar::Item item;
    item.name = name;
    // The list grows with each push, so the sizes differ: 40,000 + 10,000 * 2 = 60,000 bytes for
    // the first file and 70,000 for the second.
    item.data = mkrar::synthetic::MixedData(40'000 + 10'000 * files.size(), files.size());
    files.push_back(item);
  }
  mkrar::Compress(files, {mkrar::Method::Rar20, 0, false});
  // Compress applies one setting to the whole vector, so the sound goes through it alone and joins
  // the list afterwards.
  std::vector<mkrar::Item> sounds{sound};
  mkrar::Compress(sounds, {mkrar::Method::Rar20, 2, false});  // multimedia mode
  files.push_back(sounds[0]);
  WriteArchive(files);
  ASSERT_GE(volumes_.size(), 4u) << "compressed files split across volumes";
  InstallAndExpect(files);
}

TEST_F(InstallEndToEnd, ARar5CompressedVolumeSetWithA256MiBDictionaryInstallsEveryFile) {
  std::vector<mkrar::Item> files = {File("README.TXT", 1, 2000), File("program/empty.cfg", 4, 0)};
  for (const char* name : {"docs/manual.txt", "program/data.bin", "pictures/title.raw"}) {
    mkrar::Item item;
    item.name = name;
    // With two, three and four files already listed, this gives 100,000, 120,000 and 140,000
    // bytes.
    item.data = mkrar::synthetic::MixedData(60'000 + 20'000 * files.size(), 30 + files.size());
    files.push_back(item);
  }
  mkrar::Compression compression;
  compression.method = mkrar::Method::Rar5;
  // 268,435,456 bytes, far more than the 362,000 bytes of data in the archive.
  compression.dictionary = 256 << 20;
  mkrar::Compress(files, compression);
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  options.volumeSize = 20'000;
  // disk1.rar, disk2.rar ...: the name install.ini gives, numbered on.
  volumes_ =
      mkrar::WriteArchive((Executable().parent_path() / "disk1.rar").string(), files, options);
  ASSERT_GE(volumes_.size(), 4u) << "compressed files split across volumes";
  InstallAndExpect(files);
}

}  // namespace
