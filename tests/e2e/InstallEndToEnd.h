// The fixture of the whole-installation tests on the real executable: a copy of the program
// at a long path with the archive beside it, the sample release as the current directory,
// and the window's points that a user clicks.
#pragma once

#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "EndToEndTest.h"
#include "InstallScreenPixels.h"
#include "RarWriter.h"

namespace install_e2e {

namespace fs = std::filesystem;

// The installer window's points and areas, in its own coordinates.
constexpr int kInstallLinkX = 30, kInstallLinkY = 216;
constexpr int kInstallButtonX = 276, kInstallButtonY = 228;
constexpr int kExitLinkX = 90, kExitLinkY = 278;
constexpr int kStatusLeft = 172 + 25, kStatusTop = 52 + 104, kStatusWidth = 177, kStatusHeight = 13;

inline std::string Contents(int index, std::size_t size) {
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

  // Writes disk1.rar, disk1.r00, disk1.r01 ... (RAR 5: disk2.rar ...) beside the executable;
  // with a password, the files' data is encrypted, and with `encryptHeaders` their names too.
  // A volume size of 0 writes one volume.
  void WriteArchive(const std::vector<mkrar::Item>& items, const std::string& password = "",
                    bool encryptHeaders = false, mkrar::Format format = mkrar::Format::Rar4,
                    std::uint64_t volumeSize = 6000) {
    mkrar::Options options;
    options.format = format;
    options.password = password;
    options.encryptHeaders = encryptHeaders;
    // RAR 5 numbers its volumes: disk1.rar, disk2.rar ...
    options.naming = format == mkrar::Format::Rar5 ? mkrar::Naming::New : mkrar::Naming::Old;
    options.volumeSize = volumeSize;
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

  // Installs the archive written and expects exactly `files` in the target folder, then
  // leaves by the Exit link.
  void InstallAndExpect(const std::vector<mkrar::Item>& files) {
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

  fs::path Executable() const { return programFolder_ / "install"; }

  std::vector<std::string> volumes_;

 private:
  ReleaseFolder program_;
  fs::path programFolder_;
};

// The status label's yellow pixels on the screen.
inline int YellowPixelsOfTheStatus(unsigned long window) {
  WindowGeometry place = X11Session::Geometry(window);
  return CountScreenPixels(place.left + kStatusLeft, place.top + kStatusTop, kStatusWidth,
                           kStatusHeight, [](unsigned red, unsigned green, unsigned blue) {
                             return red > 180 && green > 180 && blue < 100;
                           });
}

}  // namespace install_e2e
