// The real executable under X: the music's start-up failures, the Exit link and a fatal error
// while the music plays. The scripted double of libmidas11.so (first on LD_LIBRARY_PATH)
// records the calls; the real library plays on SDL's dummy or disk driver. The text of a
// warning box is checked by its pixels: a box showing the library's message must look exactly
// like one that the double made show the expected text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

#include "ProgramRun.h"
#include "Screen.h"
#include "TempDir.h"
#include "XmWriter.h"

namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

const std::filesystem::path kProgram = INSTALL_EXECUTABLE;
const std::filesystem::path kDoubleDirectory = MIDAS_DOUBLE_DIR;
constexpr auto kTimeout = 10s;

const Calls kStart = {"MIDASstartup", "MIDASinit", "MIDASstartBackgroundPlay 0",
                      "MIDASloadModule install.xm", "MIDASplayModule 7 1"};
const Calls kStop = {"MIDASstopModule 9", "MIDASfreeModule 7", "MIDASstopBackgroundPlay",
                     "MIDASclose"};
const Calls kMusicError = {"MIDASgetLastError", "MIDASgetErrorMessage 42"};

Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Calls Prefix(const Calls& calls, std::size_t count) {
  return Calls(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(count));
}

// Where the links and the Install button lie in the installer window.
struct Spot {
  int x, y;
};
constexpr Spot kInstallLink{45, 218};
constexpr Spot kExitLink{101, 278};
constexpr Spot kInstallButton{276, 228};

class EndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kProgram)) {
      GTEST_SKIP() << kProgram << " is not built";
    }
    if (!screen::Available()) {
      GTEST_SKIP() << "no X display: run the end-to-end tests through test.sh, which starts Xvfb";
    }
    std::filesystem::create_directory(release_);
    std::ofstream ini(release_ / "install.ini", std::ios::binary);
    ini << "[TITLE]\r\nMusic Test\r\n[DESCRIPTION]\r\nA release whose archive is missing.\r\n"
           "[FILENAME]\r\nmusic-e2e-missing.rar\r\n";
  }

  void WriteModule(const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(release_ / "install.xm", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // The program with the real music library on SDL's dummy driver (plus `extra`).
  std::unique_ptr<ProgramRun> StartReal(const Environment& extra = {},
                                        const std::filesystem::path& program = kProgram) {
    Environment environment{{"SDL_AUDIODRIVER", "dummy"}};
    environment.insert(extra.begin(), extra.end());
    return std::make_unique<ProgramRun>(program, release_, environment);
  }

  // The program with the double, failing `failing` (or nothing) with `message`.
  std::unique_ptr<ProgramRun> StartWithDouble(const std::string& failing = "",
                                              const std::string& message = "Scripted failure") {
    std::filesystem::remove(log_);
    return std::make_unique<ProgramRun>(kProgram, release_,
                                        Environment{{"LD_LIBRARY_PATH", kDoubleDirectory},
                                                    {"MIDAS_DOUBLE_LOG", log_},
                                                    {"MIDAS_DOUBLE_FAIL", failing},
                                                    {"MIDAS_DOUBLE_MESSAGE", message}});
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
    const auto box = screen::WaitForWindow(run->pid(), "Warning", kTimeout);
    if (!box) return "";
    std::string pixels = screen::SettledPixels(*box);
    screen::PressKey(*box, "Return");
    run->WaitForExit(kTimeout);
    return pixels;
  }

  // Expects the warning box alone on the screen; returns it.
  std::string ExpectWarningBoxWithoutInstallerWindow(ProgramRun& run) {
    const auto box = screen::WaitForWindow(run.pid(), "Warning", kTimeout);
    if (!box) {
      ADD_FAILURE() << "no warning box";
      return "";
    }
    EXPECT_TRUE(screen::VisibleWindows(run.pid(), "Install").empty())
        << "the installer window shows";
    return *box;
  }

  // Closes the box with OK (Enter) and expects the program to end with code 0.
  void CloseBoxAndExpectExit(ProgramRun& run, const std::string& box) {
    screen::PressKey(box, "Return");
    EXPECT_EQ(run.WaitForExit(kTimeout), std::optional<int>(0));
  }

  // The same for a box shown during start-up: the installer window never shows on the way.
  void CloseBoxAndExpectExitWithoutWindow(ProgramRun& run, const std::string& box) {
    screen::PressKey(box, "Return");
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (run.Running() && std::chrono::steady_clock::now() < deadline) {
      ASSERT_TRUE(screen::VisibleWindows(run.pid(), "Install").empty())
          << "the installer window shows";
    }
    EXPECT_EQ(run.WaitForExit(0ms), std::optional<int>(0));
  }

  void Click(const std::string& window, Spot spot) {
    const screen::Geometry at = screen::WindowGeometry(window);
    screen::Click(at.x + spot.x, at.y + spot.y);
  }

  TempDir dir_;
  std::filesystem::path release_ = dir_.path() / "release";
  std::filesystem::path log_ = dir_.path() / "calls.log";
};

TEST_F(EndToEndTest, WithoutAModuleInTheCurrentDirectoryTheLoadFailsEvenWithOneBesideTheProgram) {
  // A copy of the release folder as it ships, with the module beside the executable.
  const std::filesystem::path shipped = dir_.path() / "shipped";
  std::filesystem::create_directory(shipped);
  for (const auto& entry : std::filesystem::directory_iterator(kProgram.parent_path())) {
    const std::string name = entry.path().filename();
    if (name == "install" || (name.starts_with("lib") && name.ends_with(".so"))) {
      std::filesystem::copy(entry.path(), shipped / name);
    }
  }
  const std::vector<std::uint8_t> module = xm::Write(xm::LoudSquareSong());
  std::ofstream(shipped / "install.xm", std::ios::binary)
      .write(reinterpret_cast<const char*>(module.data()),
             static_cast<std::streamsize>(module.size()));

  const std::string expected = BoxShowing("Unable to open file");
  const std::string other = BoxShowing("Unable to open files");
  ASSERT_FALSE(expected.empty());
  ASSERT_NE(expected, other) << "the box's pixels do not tell its text";

  const auto run = StartReal({}, shipped / "install");
  const std::string box = ExpectWarningBoxWithoutInstallerWindow(*run);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(screen::SettledPixels(box), expected) << "the box does not read "
                                                     "\"Unable to open file\"";
  CloseBoxAndExpectExitWithoutWindow(*run, box);
}

TEST_F(EndToEndTest, ABrokenModuleShowsItsFaultAndEndsTheProgram) {
  std::vector<std::uint8_t> truncated = xm::Write(xm::LoudSquareSong());
  truncated.resize(truncated.size() - 10);
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "Not a valid module: not an XM module"},
      {"truncated", truncated, "Not a valid module: truncated sample data"},
      {"a directory", {}, "Not a file"},
  };
  for (const auto& broken : cases) {
    SCOPED_TRACE(broken.what);
    std::filesystem::remove_all(release_ / "install.xm");
    if (std::string(broken.what) == "a directory") {
      std::filesystem::create_directory(release_ / "install.xm");
    } else {
      WriteModule(broken.bytes);
    }
    const std::string expected = BoxShowing(broken.message);
    const auto run = StartReal();
    const std::string box = ExpectWarningBoxWithoutInstallerWindow(*run);
    if (box.empty()) continue;
    EXPECT_EQ(screen::SettledPixels(box), expected) << "the box does not read " << broken.message;
    CloseBoxAndExpectExitWithoutWindow(*run, box);
  }
}

TEST_F(EndToEndTest, AFailingStartStepShowsItsTextOnceAndTheWindowNever) {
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
    const std::string box = ExpectWarningBoxWithoutInstallerWindow(*run);
    if (box.empty()) continue;
    // The stop sequence runs on the way out, after the box.
    EXPECT_EQ(LoggedCalls(), Concat({Prefix(kStart, failing.callsMade), kMusicError}));
    CloseBoxAndExpectExitWithoutWindow(*run, box);
    EXPECT_EQ(LoggedCalls(), Concat({Prefix(kStart, failing.callsMade),
                                     kMusicError,
                                     failing.stop,
                                     {"MIDASstopBackgroundPlay", "MIDASclose"}}));
  }
}

TEST_F(EndToEndTest, TheExitLinkStopsTheMusicWithNoBox) {
  const auto run = StartWithDouble();
  const auto window = screen::WaitForWindow(run->pid(), "Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  EXPECT_EQ(LoggedCalls(), kStart);
  Click(*window, kExitLink);
  EXPECT_EQ(run->WaitForExit(kTimeout), std::optional<int>(0));
  EXPECT_EQ(LoggedCalls(), Concat({kStart, kStop}));
}

TEST_F(EndToEndTest, AFailingStopStepShowsItsTextAndSkipsTheRest) {
  for (std::size_t step = 0; step < kStop.size(); ++step) {
    const std::string name = kStop[step].substr(0, kStop[step].find(' '));
    SCOPED_TRACE(name);
    const auto run = StartWithDouble(name);
    const auto window = screen::WaitForWindow(run->pid(), "Install", kTimeout);
    ASSERT_TRUE(window) << "no installer window";
    Click(*window, kExitLink);
    const auto box = screen::WaitForWindow(run->pid(), "Warning", kTimeout);
    ASSERT_TRUE(box) << "no warning box";
    screen::PressKey(*box, "Return");
    EXPECT_EQ(run->WaitForExit(kTimeout), std::optional<int>(0));
    EXPECT_EQ(LoggedCalls(), Concat({kStart, Prefix(kStop, step + 1), kMusicError}));
  }
}

TEST_F(EndToEndTest, AFatalErrorWhileTheMusicPlaysStopsItOnlyAtTheWayOut) {
  const auto run = StartWithDouble();
  const auto window = screen::WaitForWindow(run->pid(), "Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  Click(*window, kInstallLink);
  Click(*window, kInstallButton);
  const auto box = screen::WaitForWindow(run->pid(), "Warning", kTimeout);
  ASSERT_TRUE(box) << "no \"Missing RAR file!\" box";
  EXPECT_EQ(LoggedCalls(), kStart) << "the music was touched while the box is open";
  screen::PressKey(*box, "Return");
  EXPECT_EQ(run->WaitForExit(kTimeout), std::optional<int>(0));
  EXPECT_EQ(LoggedCalls(), Concat({kStart, kStop}));
}

TEST_F(EndToEndTest, TheMusicSoundsWhileAFatalErrorBoxIsOpen) {
  WriteModule(xm::Write(xm::LoudSquareSong()));
  const std::filesystem::path output = dir_.path() / "output.raw";
  // The disk driver's default pace is real time.
  const auto run = StartReal({{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", output}});
  const auto window = screen::WaitForWindow(run->pid(), "Install", kTimeout);
  ASSERT_TRUE(window) << "no installer window";
  Click(*window, kInstallLink);
  Click(*window, kInstallButton);
  const auto box = screen::WaitForWindow(run->pid(), "Warning", kTimeout);
  ASSERT_TRUE(box) << "no \"Missing RAR file!\" box";
  const std::uintmax_t before = std::filesystem::file_size(output);
  std::this_thread::sleep_for(500ms);
  const std::uintmax_t after = std::filesystem::file_size(output);
  ASSERT_GT(after, before + 44100 / 4 * 4) << "the output stalled while the box is open";
  std::ifstream in(output, std::ios::binary);
  std::vector<std::int16_t> recent(static_cast<std::size_t>(after - before) / 2);
  in.seekg(static_cast<std::streamoff>(before));
  in.read(reinterpret_cast<char*>(recent.data()), static_cast<std::streamsize>(recent.size() * 2));
  const auto loudest = std::max_element(recent.begin(), recent.end());
  EXPECT_GT(*loudest, 4000) << "the music fell silent while the box is open";
  CloseBoxAndExpectExit(*run, *box);
}

}  // namespace
