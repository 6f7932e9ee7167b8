// A whole installation on the real executable: the Install link, the Install button, the run
// into the current directory (where the directory list starts) and the Exit link; the same
// with a damaged archive, and with an archive of RAR 2.0 compressed data.
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "Compress.h"
#include "EndToEndTest.h"
#include "InstallScreenPixels.h"
#include "RarWriter.h"
#include "SyntheticData.h"

namespace {

namespace fs = std::filesystem;

// The installer window's points and areas, in its own coordinates.
constexpr int kInstallLinkX = 30, kInstallLinkY = 216;
constexpr int kInstallButtonX = 276, kInstallButtonY = 228;
constexpr int kExitLinkX = 90, kExitLinkY = 278;
constexpr int kStatusLeft = 172 + 25, kStatusTop = 52 + 104, kStatusWidth = 177, kStatusHeight = 13;

std::string Contents(int index, std::size_t size) {
  std::string data(size, '\0');
  for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>('a' + (i * 7 + index) % 26);
  return data;
}

class InstallEndToEnd : public EndToEndTest {
 protected:
  // The program's folder: the executable and its two libraries, at a path longer than 255
  // characters, with the archive beside them.
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) return;
    programFolder_ = program_.Path() / std::string(120, 'p') / std::string(120, 'q') / "release";
    ASSERT_GT(programFolder_.string().size(), 255u);
    fs::create_directories(programFolder_);
    for (const char* name : {"install", "libunrar.so", "libmidas11.so"})
      fs::copy_file(InstallerExecutable().parent_path() / name, programFolder_ / name);
    PutSampleRelease();  // its install.ini names disk1.rar
  }

  // Writes disk1.rar, disk1.r00, disk1.r01 ... beside the executable.
  void WriteArchive(const std::vector<mkrar::Item>& items) {
    mkrar::Options options;
    options.naming = mkrar::Naming::Old;
    options.volumeSize = 6000;
    volumes_ = mkrar::WriteArchive((programFolder_ / "disk1.rar").string(), items, options);
  }

  static mkrar::Item File(const std::string& name, int index, std::size_t size) {
    mkrar::Item item;
    item.name = name;
    item.data = Contents(index, size);
    return item;
  }

  // The window, with the directory page's Install button pressed.
  unsigned long StartAndPressInstall(InstallerProcess& installer) {
    std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
    EXPECT_TRUE(window) << "no installer window";
    if (!window) return 0;
    ClickIn(*window, kInstallLinkX, kInstallLinkY);
    std::this_thread::sleep_for(300ms);  // the directory page shows
    X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/directory-page.png");
    ClickIn(*window, kInstallButtonX, kInstallButtonY);
    EXPECT_TRUE(installer.Running());
    return *window;
  }

  // The installed files (the release's own three files left out), by path, with contents.
  std::map<std::string, std::string> Installed() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(release.Path())) {
      std::string name = fs::relative(entry.path(), release.Path()).string();
      if (!entry.is_regular_file() || name == "install.ini" || name == "install.xm" ||
          name == "brivanth.nfo")
        continue;
      std::ifstream in(entry.path(), std::ios::binary);
      files[name] = {std::istreambuf_iterator<char>(in), {}};
    }
    return files;
  }

  fs::path Executable() const { return programFolder_ / "install"; }

  std::vector<std::string> volumes_;

 private:
  ReleaseFolder program_;
  fs::path programFolder_;
};

// The status label's yellow pixels on the screen.
int YellowPixelsOfTheStatus(unsigned long window) {
  WindowGeometry place = X11Session::Geometry(window);
  return CountScreenPixels(place.left + kStatusLeft, place.top + kStatusTop, kStatusWidth,
                           kStatusHeight, [](unsigned red, unsigned green, unsigned blue) {
                             return red > 180 && green > 180 && blue < 100;
                           });
}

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

TEST_F(InstallEndToEnd, AVolumeMissingWhereAFileBeginsEndsWithTheWarningAndTheFilesBeforeIt) {
  mkrar::Item second = File("docs/manual.txt", 2, 700);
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
    item.data = mkrar::synthetic::MixedData(40'000 + 10'000 * files.size(), files.size());
    files.push_back(item);
  }
  mkrar::Compress(files, {mkrar::Method::Rar20, 0, false});
  std::vector<mkrar::Item> sounds{sound};
  mkrar::Compress(sounds, {mkrar::Method::Rar20, 2, false});  // multimedia mode
  files.push_back(sounds[0]);
  WriteArchive(files);
  ASSERT_GE(volumes_.size(), 4u) << "compressed files split across volumes";
  InstallerProcess installer(Executable(), release.Path());
  unsigned long window = StartAndPressInstall(installer);
  ASSERT_NE(window, 0u);

  std::map<std::string, std::string> expected;
  for (const mkrar::Item& item : files) expected[item.name] = item.data;
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       Installed() != expected && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(Installed() == expected) << "the installed files differ from the archive's";
  ClickIn(window, kExitLinkX, kExitLinkY);
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

}  // namespace
