// The real executable under X: the music's start-up failures, the Exit link and a fatal error
// while the music plays. The scripted double of libmidas11.so (first on LD_LIBRARY_PATH)
// records the calls; the real library plays on its dummy or disk driver. The text of a
// warning box is checked by its pixels: a box showing the library's message must look exactly
// like one that the double made show the expected text.
#include "EndToEndTest.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ExpectedCalls.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "XmWriter.h"

namespace {

using Environment = std::map<std::string, std::string>;
using Window = unsigned long;

const std::filesystem::path kDoubleDirectory = MIDAS_DOUBLE_DIR;
const std::filesystem::path kNotASoundLibrary = NOT_A_SOUND_LIBRARY;
constexpr auto kTimeout = 10s;

// Where the links and the Install button lie in the installer window.
struct Spot {
  int x, y;
};
constexpr Spot kInstallLink{45, 218};
constexpr Spot kExitLink{101, 278};
constexpr Spot kInstallButton{276, 228};

std::vector<std::uint8_t> SquareModule() { return xm::Write(xm::LoudSquareSong()); }

void WriteFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The window's pixels once they have stopped changing (its first paint is done).
std::string SettledPixels(Window window) {
  const std::string grab =
      "import -window " + std::to_string(window) + " -depth 8 rgb:- 2>/dev/null";
  const auto take = [&grab] {
    std::string pixels;
    if (std::FILE* pipe = popen(grab.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        pixels.append(buffer, got);
      }
      pclose(pipe);
    }
    return pixels;
  };
  std::string previous = take();
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(50ms);
    std::string current = take();
    if (!current.empty() && current == previous) return current;
    previous = std::move(current);
  }
  return previous;
}

class MusicEndToEnd : public EndToEndTest {
 protected:
  void SetUp() override {
    EndToEndTest::SetUp();
    if (IsSkipped()) return;
    release.Write("install.ini", CrLfLines({"[TITLE]", "Music Test", "[DESCRIPTION]",
                                            "A release whose archive is missing.", "[FILENAME]",
                                            "music-e2e-missing.rar"}));
  }

  // The program with the real music library on its dummy driver (or as `extra` says).
  std::unique_ptr<InstallerProcess> StartReal(
      const Environment& extra = {}, const std::filesystem::path& program = InstallerExecutable()) {
    Environment environment{{"SDL_AUDIODRIVER", "dummy"}};
    for (const auto& [name, value] : extra) environment[name] = value;
    const ScopedEnvironment scoped(environment);
    return std::make_unique<InstallerProcess>(program, release.Path());
  }

  // The program with the double, failing `failing` (or nothing) with `message`.
  std::unique_ptr<InstallerProcess> StartWithDouble(
      const std::string& failing = "", const std::string& message = "Scripted failure") {
    std::filesystem::remove(log_);
    const ScopedEnvironment scoped({{"LD_LIBRARY_PATH", kDoubleDirectory},
                                    {"MIDAS_DOUBLE_LOG", log_},
                                    {"MIDAS_DOUBLE_FAIL", failing},
                                    {"MIDAS_DOUBLE_MESSAGE", message}});
    return std::make_unique<InstallerProcess>(InstallerExecutable(), release.Path());
  }

  Calls LoggedCalls() const {
    Calls calls;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }

  // The pixels of the warning box that a run of the double failing MIDASloadModule with
  // `message` shows: what a box with that text looks like.
  std::string BoxShowing(const std::string& message) {
    const auto run = StartWithDouble("MIDASloadModule", message);
    const auto box = X11Session::WaitForWindow("Warning", kTimeout);
    if (!box) return "";
    std::string pixels = SettledPixels(*box);
    CloseBoxAndExpectExit(*run, *box);
    return pixels;
  }

  // Expects the warning box alone on the screen; returns it.
  std::optional<Window> ExpectWarningBoxWithoutInstallerWindow() {
    const auto box = X11Session::WaitForWindow("Warning", kTimeout);
    if (!box) {
      ADD_FAILURE() << "no warning box";
      return std::nullopt;
    }
    EXPECT_TRUE(X11Session::VisibleWindows("Install").empty()) << "the installer window shows";
    return box;
  }

  // Closes the box with OK (Enter) and expects the program to end with code 0.
  void CloseBoxAndExpectExit(InstallerProcess& run, Window box) {
    X11Session::PressKey(box, "Return");
    EXPECT_EQ(run.WaitForExit(kTimeout), std::optional<int>(0));
    ExpectScreenClear();
  }

  // The server may list an ended program's windows a moment longer: the next run must not
  // find them.
  static void ExpectScreenClear() {
    EXPECT_TRUE(X11Session::WaitForNoWindow("Warning", kTimeout));
    EXPECT_TRUE(X11Session::WaitForNoWindow("Install", kTimeout));
  }

  // The same for a box shown during start-up: the installer window never shows on the way.
  void CloseBoxAndExpectExitWithoutWindow(InstallerProcess& run, Window box) {
    X11Session::PressKey(box, "Return");
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (run.Running() && std::chrono::steady_clock::now() < deadline) {
      ASSERT_TRUE(X11Session::VisibleWindows("Install").empty()) << "the installer window shows";
    }
    EXPECT_EQ(run.WaitForExit(0ms), std::optional<int>(0));
    ExpectScreenClear();
  }

  // A folder for LD_LIBRARY_PATH in which each of `libraries` (file names of the sound
  // libraries) is one that has none of its calls.
  std::filesystem::path FolderBreaking(const std::vector<std::string>& libraries) {
    std::string name = "without";
    for (const std::string& library : libraries) name += "-" + library;
    const std::filesystem::path folder = dir_.path() / name;
    std::filesystem::create_directories(folder);
    for (const std::string& library : libraries)
      std::filesystem::create_symlink(kNotASoundLibrary, folder / library);
    return folder;
  }

  // Starts the install run: the Install link, then the Install button.
  void PressInstall(Window window) {
    ClickIn(window, kInstallLink.x, kInstallLink.y);
    ClickIn(window, kInstallButton.x, kInstallButton.y);
  }

  TempDir dir_;
  std::filesystem::path log_ = dir_.path() / "calls.log";
};

TEST_F(MusicEndToEnd, WithoutAModuleInTheCurrentDirectoryTheLoadFailsEvenWithOneBesideTheProgram) {
  // A copy of the release folder as it ships, with the module beside the executable.
  const std::filesystem::path shipped = dir_.path() / "shipped";
  std::filesystem::create_directory(shipped);
  for (const auto& entry :
       std::filesystem::directory_iterator(InstallerExecutable().parent_path())) {
    const std::string name = entry.path().filename();
    if (name == "install" || (name.starts_with("lib") && name.ends_with(".so"))) {
      std::filesystem::copy(entry.path(), shipped / name);
    }
  }
  WriteFile(shipped / "install.xm", SquareModule());

  const std::string expected = BoxShowing("Unable to open file");
  const std::string other = BoxShowing("Unable to open files");
  ASSERT_FALSE(expected.empty());
  ASSERT_FALSE(expected == other) << "the box's pixels do not tell its text";

  const auto run = StartReal({}, shipped / "install");
  const auto box = ExpectWarningBoxWithoutInstallerWindow();
  ASSERT_TRUE(box);
  EXPECT_TRUE(SettledPixels(*box) == expected) << "the box does not read \"Unable to open file\"";
  CloseBoxAndExpectExitWithoutWindow(*run, *box);
}

TEST_F(MusicEndToEnd, ABrokenModuleShowsItsFaultAndEndsTheProgram) {
  std::vector<std::uint8_t> truncated = SquareModule();
  truncated.resize(truncated.size() - 10);
  const struct {
    const char* what;
    std::optional<std::vector<std::uint8_t>> bytes;  // none: a directory named install.xm
    const char* message;
  } cases[] = {
      {"empty", std::vector<std::uint8_t>{}, "Not a valid module: not an XM module"},
      {"truncated", truncated, "Not a valid module: truncated sample data"},
      {"a directory", std::nullopt, "Not a file"},
  };
  for (const auto& broken : cases) {
    SCOPED_TRACE(broken.what);
    std::filesystem::remove_all(release / "install.xm");
    if (broken.bytes) {
      WriteFile(release / "install.xm", *broken.bytes);
    } else {
      std::filesystem::create_directory(release / "install.xm");
    }
    const std::string expected = BoxShowing(broken.message);
    const auto run = StartReal();
    const auto box = ExpectWarningBoxWithoutInstallerWindow();
    if (!box) continue;
    ASSERT_FALSE(expected.empty()) << "no box of the double";
    EXPECT_TRUE(SettledPixels(*box) == expected) << "the box does not read " << broken.message;
    CloseBoxAndExpectExitWithoutWindow(*run, *box);
  }
}

TEST_F(MusicEndToEnd, AMissingSoundLibraryFailsTheStartAsAFailingOutputOrPlayerDoes) {
  WriteFile(release / "install.xm", SquareModule());
  const struct {
    const char* library;
    const char* driver;
    const char* message;
  } cases[] = {
      {"libpulse-simple.so.0", "pulseaudio", "Unable to open the sound output"},
      {"libasound.so.2", "alsa", "Unable to open the sound output"},
      {"libopenmpt.so.0", "dummy", "Not a valid module: the player cannot read it"},
  };
  for (const auto& missing : cases) {
    SCOPED_TRACE(missing.library);
    const std::string expected = BoxShowing(missing.message);
    const auto run = StartReal({{"SDL_AUDIODRIVER", missing.driver},
                                {"LD_LIBRARY_PATH", FolderBreaking({missing.library})}});
    const auto box = ExpectWarningBoxWithoutInstallerWindow();
    if (!box) continue;
    ASSERT_FALSE(expected.empty()) << "no box of the double";
    EXPECT_TRUE(SettledPixels(*box) == expected) << "the box does not read " << missing.message;
    CloseBoxAndExpectExitWithoutWindow(*run, *box);
  }
}

TEST_F(MusicEndToEnd, WithoutTheSoundLibrariesAndNoDriverNamedTheMusicPlaysSilently) {
  WriteFile(release / "install.xm", SquareModule());
  const auto run =
      StartReal({{"SDL_AUDIODRIVER", ""},
                 {"LD_LIBRARY_PATH", FolderBreaking({"libpulse-simple.so.0", "libasound.so.2"})}});
  const auto window = X11Session::WaitForWindow("Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  EXPECT_TRUE(X11Session::VisibleWindows("Warning").empty()) << "a warning box shows";
  ClickIn(*window, kExitLink.x, kExitLink.y);
  EXPECT_EQ(run->WaitForExit(kTimeout), std::optional<int>(0));
  ExpectScreenClear();
}

TEST_F(MusicEndToEnd, AFailingStartStepShowsItsTextOnceAndTheWindowNever) {
  const struct {
    const char* step;
    std::size_t callsMade;
    Calls stop;
  } cases[] = {
      {"MIDASinit", 2, {"MIDASstopModule 0", "MIDASfreeModule 0"}},
      {"MIDASstartBackgroundPlay", 3, {"MIDASstopModule 0", "MIDASfreeModule 0"}},
      {"MIDASloadModule", 4, {"MIDASstopModule 0", "MIDASfreeModule 0"}},
      {"MIDASplayModule", 5, {"MIDASstopModule 0", "MIDASfreeModule 7"}},
  };
  for (const auto& failing : cases) {
    SCOPED_TRACE(failing.step);
    const auto run = StartWithDouble(failing.step);
    const auto box = ExpectWarningBoxWithoutInstallerWindow();
    if (!box) continue;
    // The stop sequence runs on the way out, after the box.
    EXPECT_EQ(LoggedCalls(), Concat({Prefix(kStart, failing.callsMade), kMusicError}));
    CloseBoxAndExpectExitWithoutWindow(*run, *box);
    EXPECT_EQ(LoggedCalls(), Concat({Prefix(kStart, failing.callsMade),
                                     kMusicError,
                                     failing.stop,
                                     {"MIDASstopBackgroundPlay", "MIDASclose"}}));
  }
}

TEST_F(MusicEndToEnd, TheExitLinkStopsTheMusicWithNoBox) {
  const auto run = StartWithDouble();
  const auto window = X11Session::WaitForWindow("Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  EXPECT_EQ(LoggedCalls(), kStart);
  ClickIn(*window, kExitLink.x, kExitLink.y);
  EXPECT_EQ(run->WaitForExit(kTimeout), std::optional<int>(0));
  ExpectScreenClear();
  EXPECT_EQ(LoggedCalls(), Concat({kStart, kStop}));
}

TEST_F(MusicEndToEnd, AFailingStopStepShowsItsTextAndSkipsTheRest) {
  for (std::size_t step = 0; step < kStop.size(); ++step) {
    const std::string name = kStop[step].substr(0, kStop[step].find(' '));
    SCOPED_TRACE(name);
    const auto run = StartWithDouble(name);
    const auto window = X11Session::WaitForWindow("Install", kTimeout);
    ASSERT_TRUE(window) << "no installer window";
    ClickIn(*window, kExitLink.x, kExitLink.y);
    const auto box = X11Session::WaitForWindow("Warning", kTimeout);
    ASSERT_TRUE(box) << "no warning box";
    CloseBoxAndExpectExit(*run, *box);
    EXPECT_EQ(LoggedCalls(), Concat({kStart, Prefix(kStop, step + 1), kMusicError}));
  }
}

TEST_F(MusicEndToEnd, AFatalErrorWhileTheMusicPlaysStopsItOnlyAtTheWayOut) {
  const auto run = StartWithDouble();
  const auto window = X11Session::WaitForWindow("Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  PressInstall(*window);
  const auto box = X11Session::WaitForWindow("Warning", kTimeout);
  ASSERT_TRUE(box) << "no \"Missing RAR file!\" box";
  EXPECT_EQ(LoggedCalls(), kStart) << "the music was touched while the box is open";
  CloseBoxAndExpectExit(*run, *box);
  EXPECT_EQ(LoggedCalls(), Concat({kStart, kStop}));
}

TEST_F(MusicEndToEnd, TheMusicSoundsWhileAFatalErrorBoxIsOpen) {
  WriteFile(release / "install.xm", SquareModule());
  const std::filesystem::path output = dir_.path() / "output.raw";
  // The disk driver's default pace is real time.
  const auto run = StartReal({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", output}});
  const auto window = X11Session::WaitForWindow("Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  PressInstall(*window);
  const auto box = X11Session::WaitForWindow("Warning", kTimeout);
  ASSERT_TRUE(box) << "no \"Missing RAR file!\" box";
  const std::uintmax_t before = std::filesystem::file_size(output);
  std::this_thread::sleep_for(500ms);
  const std::uintmax_t after = std::filesystem::file_size(output);
  ASSERT_GT(after, before + 44100 / 4 * 4) << "the output stalled while the box is open";
  std::ifstream in(output, std::ios::binary);
  std::vector<std::int16_t> recent(static_cast<std::size_t>(after - before) / 2);
  in.seekg(static_cast<std::streamoff>(before));
  in.read(reinterpret_cast<char*>(recent.data()), static_cast<std::streamsize>(recent.size() * 2));
  EXPECT_GT(*std::max_element(recent.begin(), recent.end()), 4000)
      << "the music fell silent while the box is open";
  CloseBoxAndExpectExit(*run, *box);
}

}  // namespace
