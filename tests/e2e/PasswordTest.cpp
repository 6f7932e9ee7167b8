// An encrypted release in volumes on the real executable: the password box comes once, over
// the installer window; the right password installs every file, a wrong one or Cancel ends
// in the warning box with nothing installed.
#include "InstallEndToEnd.h"

namespace {

using namespace install_e2e;

// The Cancel case at the end types this same text as a literal, so the two must change together.
const std::string kPassword = "Brivanth 2.0!";

class PasswordEndToEnd : public InstallEndToEnd {
 protected:
  // Three volumes; every file's data encrypted with kPassword.
  void WriteEncryptedRelease() {
    items_ = {File("README.TXT", 1, 2000), File("docs/manual.txt", 2, 7000),
              File("program/data.bin", 3, 5000)};
    WriteArchive(items_, kPassword);
    ASSERT_EQ(volumes_.size(), 3u);
  }

  std::map<std::string, std::string> AllFiles() const {
    std::map<std::string, std::string> files;
    for (const mkrar::Item& item : items_) files[item.name] = item.data;
    return files;
  }

  // The password box: the other window with the application's title, once it takes input.
  static std::optional<unsigned long> WaitForPasswordBox(unsigned long installerWindow) {
    // The box carries the same title as the installer window, so only the window id tells them
    // apart. The pause sits in the loop's step, which puts 50 ms between two looks.
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(50ms))
      for (unsigned long window : X11Session::VisibleWindows("Install"))
        if (window != installerWindow) {
          std::this_thread::sleep_for(300ms);  // keys before it takes input would be lost
          return window;
        }
    return std::nullopt;
  }

  // Takes the installer's window off the count only while it is mapped: two visible windows less
  // one is one box, and after the window has gone 0 - 0 stays 0 instead of wrapping round.
  static std::size_t PasswordBoxes(unsigned long installerWindow) {
    return X11Session::VisibleWindows("Install").size() - (X11Session::Mapped(installerWindow));
  }

  std::vector<mkrar::Item> items_;
};

TEST_F(PasswordEndToEnd, TheRightPasswordInstallsEveryFileAndIsAskedOnce) {
  WriteEncryptedRelease();
  InstallerProcess installer(Executable(), release.Path());
  unsigned long window = StartAndPressInstall(installer);
  ASSERT_NE(window, 0u);
  std::optional<unsigned long> box = WaitForPasswordBox(window);
  ASSERT_TRUE(box) << "no password box";
  // Compares centres, not corners, as the two windows differ in size; the 2 pixels of tolerance
  // cover the halves lost in integer division.
  WindowGeometry boxPlace = X11Session::Geometry(*box), windowPlace = X11Session::Geometry(window);
  EXPECT_NEAR(boxPlace.left + boxPlace.width / 2, windowPlace.left + windowPlace.width / 2, 2);
  EXPECT_NEAR(boxPlace.top + boxPlace.height / 2, windowPlace.top + windowPlace.height / 2, 2);
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/password-box.png");
  X11Session::Type(*box, kPassword);
  ASSERT_TRUE(X11Session::Answer(*box, "Return"));

  // Keeps the highest count of all samples, so a second box that comes and goes during the run is
  // still noticed at the end. The first sample follows a 100 ms pause, which gives the answered
  // box time to disappear.
  std::size_t boxesSeenLater = 0;
  int yellow = 0;
  for (auto deadline = std::chrono::steady_clock::now() + 20s;
       (Installed() != AllFiles() || yellow == 0) && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
    boxesSeenLater = std::max(boxesSeenLater, PasswordBoxes(window));
    yellow = YellowPixelsOfTheStatus(window);
  }
  EXPECT_EQ(Installed(), AllFiles());
  EXPECT_GT(yellow, 20) << "Installation complete";
  EXPECT_EQ(boxesSeenLater, 0u) << "the release asks once";
  EXPECT_TRUE(X11Session::VisibleWindows("Warning").empty());

  ClickIn(window, kExitLinkX, kExitLinkY);
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

// One way to answer the box: the text typed and the key that then closes it. The name becomes the
// test's suffix, and PrintTo shows it in messages in place of the raw members.
struct WrongAnswer {
  const char* name;
  const char* typed;
  const char* key;
  friend void PrintTo(const WrongAnswer& answer, std::ostream* out) { *out << answer.name; }
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second testing::Test
// base beside the fixture's.
class WrongPasswordEndToEnd : public PasswordEndToEnd,
                              public testing::WithParamInterface<WrongAnswer> {};

TEST_P(WrongPasswordEndToEnd, EndsInTheWarningBoxWithNothingInstalled) {
  WriteEncryptedRelease();
  InstallerProcess installer(Executable(), release.Path());
  unsigned long window = StartAndPressInstall(installer);
  ASSERT_NE(window, 0u);
  std::optional<unsigned long> box = WaitForPasswordBox(window);
  ASSERT_TRUE(box) << "no password box";
  X11Session::Type(*box, GetParam().typed);
  ASSERT_TRUE(X11Session::Answer(*box, GetParam().key));

  std::optional<unsigned long> warning = X11Session::WaitForWindow("Warning", 20s);
  ASSERT_TRUE(warning) << "no warning box";
  EXPECT_TRUE(installer.Running()) << "the program waits for the box";
  // Installed lists every regular file but the release's own three, so a leftover temporary file
  // would show up here too.
  EXPECT_EQ(Installed(), (std::map<std::string, std::string>{}))
      << "no file under its final name, and no piece of one under another";
  // The warning has replaced the password box: a wrong password is not asked for again.
  EXPECT_EQ(PasswordBoxes(window), 0u);
  X11Session::PressKey(*warning, "Return");
  EXPECT_EQ(installer.WaitForExit(10s), 0);
  EXPECT_EQ(Installed(), (std::map<std::string, std::string>{}));
}

// Cancel types the right password before Escape, so an installer that took the text despite the
// key would install the files and fail the test. The names may hold only letters, digits and
// underscores, as GoogleTest builds test names from them.
INSTANTIATE_TEST_SUITE_P(Answers, WrongPasswordEndToEnd,
                         testing::Values(WrongAnswer{"WrongPassword", "Brivanth 2.1!", "Return"},
                                         WrongAnswer{"Cancel", "Brivanth 2.0!", "Escape"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
