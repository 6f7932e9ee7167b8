/*
 * Starts the real executable on the test display and checks how it opens, what it shows when
 * install.ini is absent or cannot be read, and how it ends. The tests with a window share one
 * path: start the process in the release folder, wait for a window by its exact title, act on it
 * through X11Session, then wait for exit code 0. Files must be in the folder before the process
 * starts, since it looks for install.ini at start-up. The last test starts nothing and searches
 * the bytes of the executable instead.
 */
#include <fstream>
#include <iterator>

#include "EndToEndTest.h"

namespace {

using StartUpEndToEnd = EndToEndTest;

TEST_F(StartUpEndToEnd, TheInstallerWindowShowsCentredAndTheExitLinkEndsWithZero) {
  PutSampleRelease();
  InstallerProcess installer(InstallerExecutable(), release.Path());
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window) << "no installer window";
  WindowGeometry place = X11Session::Geometry(*window);
  EXPECT_EQ(place.width, 400);
  EXPECT_EQ(place.height, 300);
  // On the 1024 by 768 screen this is 312 from the left and 234 from the top; a display of another
  // size fails here.
  EXPECT_EQ(place.left, (1024 - 400) / 2);
  EXPECT_EQ(place.top, (768 - 300) / 2);
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/installer.png");

  ClickIn(*window, 90, 278);  // the Exit link
  EXPECT_EQ(installer.WaitForExit(10s), 0);
  EXPECT_TRUE(X11Session::VisibleWindows("Install").empty());
}

TEST_F(StartUpEndToEnd, AStartAndAnExitWriteNothingOnStandardError) {
  PutSampleRelease();
  // Declared before the installer, so it is destroyed after it and the folder outlives the process
  // that writes there.
  ReleaseFolder output;
  // As for root outside a login session; the sound output is one that always opens.
  InstallerProcess installer(InstallerExecutable(), release.Path(),
                             {"XDG_RUNTIME_DIR", "SDL_AUDIODRIVER=dummy"}, output / "stderr.txt");
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);
  ClickIn(*window, 30, 184);  // the Info link shows the second window
  ASSERT_TRUE(X11Session::WaitForWindow("Release Information.", 10s));
  ClickIn(*window, 90, 278);  // Exit
  EXPECT_EQ(installer.WaitForExit(10s), 0);
  std::ifstream file(output / "stderr.txt");
  // Read after the wait for the exit, so that messages written while shutting down count too.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "");
}

TEST_F(StartUpEndToEnd, ClosingTheInstallerWindowFromTheWindowSystemEndsWithZero) {
  PutSampleRelease();
  InstallerProcess installer(InstallerExecutable(), release.Path());
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);
  // This asks the program to close its window, so the exit code is still the program's own.
  X11Session::Close(*window);
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

TEST_F(StartUpEndToEnd, WithoutInstallIniInTheCurrentDirectoryAWarningShowsAlone) {
  // Also when the file lies beside the executable: it is looked up where the program starts.
  ReleaseFolder program;
  // A library that does not lie beside the executable is skipped; install itself must exist, or
  // setting its permissions below throws.
  for (const char* name : {"install", "libunrar.so", "libmidas11.so"})
    if (std::filesystem::exists(InstallerExecutable().parent_path() / name))
      program.Copy(InstallerExecutable().parent_path() / name, name);
  program.Copy(SampleFolder() / "install.ini", "install.ini");
  std::filesystem::permissions(program / "install", std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);

  // Both rounds start in the release folder, where this test puts no files; only the second
  // executable has install.ini beside it.
  for (const std::filesystem::path& executable : {InstallerExecutable(), program / "install"}) {
    SCOPED_TRACE(executable.string());
    InstallerProcess installer(executable, release.Path());
    std::optional<unsigned long> box = X11Session::WaitForWindow("Warning", 10s);
    ASSERT_TRUE(box) << "no warning box";
    EXPECT_TRUE(X11Session::VisibleWindows("Install").empty()) << "no installer window is mapped";
    EXPECT_TRUE(X11Session::Answer(*box, "Return"));
    EXPECT_EQ(installer.WaitForExit(10s), 0);
  }
}

TEST_F(StartUpEndToEnd, AReadErrorShowsTheErrorBoxAndStartUpGoesOn) {
  PutSampleRelease();
  // The name must be free first: creating a symbolic link fails where a file exists.
  std::filesystem::remove(release / "install.ini");
  // The installer's own memory file: it opens, and its first read fails.
  std::filesystem::create_symlink("/proc/self/mem", release / "install.ini");
  InstallerProcess installer(InstallerExecutable(), release.Path());
  std::optional<unsigned long> box = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(box);
  // The error box and the installer window share the title, so only the width of 400 tells them
  // apart.
  EXPECT_NE(X11Session::Geometry(*box).width, 400) << "the error box comes first";
  ASSERT_TRUE(X11Session::Answer(*box, "Return"));
  // Then the installer window, under the same title.
  std::optional<unsigned long> window;
  // WaitForWindow would take the first window with the title; this looks at each match for one 400
  // wide.
  for (auto deadline = std::chrono::steady_clock::now() + 10s;
       !window && std::chrono::steady_clock::now() < deadline;)
    for (unsigned long candidate : X11Session::VisibleWindows("Install"))
      if (X11Session::Geometry(candidate).width == 400) window = candidate;
  ASSERT_TRUE(window) << "no installer window after the error box";
  WindowGeometry place = X11Session::Geometry(*window);
  // A centred window would be at 312, 234.
  EXPECT_EQ(place.left, 241) << "not centred: the steps after the error did not run";
  EXPECT_EQ(place.top, 138);
  ClickIn(*window, 90, 278);
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

TEST(Executable, CarriesItsVersionStrings) {
  std::ifstream file(InstallerExecutable(), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(file), {});
  for (const char* entry : {"040604E4", "FileVersion=1.0.0.8", "ProductVersion=1.0.0.0",
                            "OriginalFilename=INSTALL.EXE", "Translation=0406 04E4"})
    EXPECT_NE(bytes.find(std::string(entry) + '\0'), std::string::npos) << entry;
}

}  // namespace
