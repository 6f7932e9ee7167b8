// An encrypted release in three volumes on the real executable, its names encrypted too (RAR 4
// and RAR 5) or its files' data alone (RAR 5, whose check value tells a wrong password): the
// password box comes once, over the installer window, and the right password installs every
// file; a mistyped one brings the box back; three wrong answers or Cancel end in the warning
// box with nothing installed.
#include "InstallEndToEnd.h"

namespace {

using namespace install_e2e;

// The Cancel case at the end types this same text as a literal, so the two must change together.
const std::string kPassword = "Brivanth 2.0!";

class PasswordEndToEnd : public InstallEndToEnd {
 protected:
  // Three volumes; every file's data encrypted with kPassword, and its name with
  // `encryptHeaders`.
  void WriteEncryptedRelease(mkrar::Format format, bool encryptHeaders) {
    items_ = {File("README.TXT", 1, 2000), File("docs/manual.txt", 2, 7000),
              File("program/data.bin", 3, 5000)};
    WriteArchive(items_, kPassword, encryptHeaders, format);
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

  // Waits for the box, types `typed` into it and presses `key`; false when no box came.
  static bool AnswerPasswordBox(unsigned long installerWindow, const std::string& typed,
                                const std::string& key) {
    std::optional<unsigned long> box = WaitForPasswordBox(installerWindow);
    if (!box) return false;
    X11Session::Type(*box, typed);
    return X11Session::Answer(*box, key);
  }

  // Waits until every file is installed and the status reads, watching for further boxes;
  // then the Exit link ends the program.
  void ExpectEverythingInstalledThenExit(InstallerProcess& installer, unsigned long window) {
    std::size_t boxesSeenLater = 0;
    int yellow = 0;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         (Installed() != AllFiles() || yellow == 0) &&
         std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(100ms);
      boxesSeenLater = std::max(boxesSeenLater, PasswordBoxes(window));
      yellow = YellowPixelsOfTheStatus(window);
    }
    EXPECT_EQ(Installed(), AllFiles());
    EXPECT_GT(yellow, 20) << "Installation complete";
    EXPECT_EQ(boxesSeenLater, 0u) << "no box after the right answer";
    EXPECT_TRUE(X11Session::VisibleWindows("Warning").empty());
    ClickIn(window, kExitLinkX, kExitLinkY);
    EXPECT_EQ(installer.WaitForExit(10s), 0);
  }

  // The warning box ends the program with nothing installed.
  void ExpectTheWarningAndNothingInstalled(InstallerProcess& installer, unsigned long window) {
    std::optional<unsigned long> warning = X11Session::WaitForWindow("Warning", 20s);
    ASSERT_TRUE(warning) << "no warning box";
    EXPECT_TRUE(installer.Running()) << "the program waits for the box";
    EXPECT_EQ(Installed(), (std::map<std::string, std::string>{}))
        << "no file under its final name, and no piece of one under another";
    EXPECT_EQ(PasswordBoxes(window), 0u);
    X11Session::PressKey(*warning, "Return");
    EXPECT_EQ(installer.WaitForExit(10s), 0);
    EXPECT_EQ(Installed(), (std::map<std::string, std::string>{}));
  }

  std::vector<mkrar::Item> items_;
};

struct Layout {
  const char* name;
  mkrar::Format format;
  bool encryptHeaders;
  friend void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }
};

class EncryptedReleaseEndToEnd : public PasswordEndToEnd,
                                 public testing::WithParamInterface<Layout> {
 protected:
  // Writes the release, starts the program and presses Install: the window, or 0.
  unsigned long Start() {
    WriteEncryptedRelease(GetParam().format, GetParam().encryptHeaders);
    installer_.emplace(Executable(), release.Path());
    return StartAndPressInstall(*installer_);
  }
  // Answers the box with the right password, after a screenshot of it named `screenshot`
  // (none when empty), and expects the whole release installed.
  void AnswerRightlyThenExpectEverythingInstalled(unsigned long window, unsigned long box,
                                                  const std::string& screenshot) {
    if (!screenshot.empty())
      X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/" + screenshot);
    X11Session::Type(box, kPassword);
    ASSERT_TRUE(X11Session::Answer(box, "Return"));
    ExpectEverythingInstalledThenExit(*installer_, window);
  }

  // The program goes before its folders do.
  void TearDown() override {
    installer_.reset();
    PasswordEndToEnd::TearDown();
  }

  std::optional<InstallerProcess> installer_;
};

TEST_P(EncryptedReleaseEndToEnd, TheRightPasswordInstallsEveryFileAndIsAskedOnce) {
  const unsigned long window = Start();
  ASSERT_NE(window, 0u);
  std::optional<unsigned long> box = WaitForPasswordBox(window);
  ASSERT_TRUE(box) << "no password box";
  WindowGeometry boxPlace = X11Session::Geometry(*box), windowPlace = X11Session::Geometry(window);
  EXPECT_NEAR(boxPlace.left + boxPlace.width / 2, windowPlace.left + windowPlace.width / 2, 2);
  EXPECT_NEAR(boxPlace.top + boxPlace.height / 2, windowPlace.top + windowPlace.height / 2, 2);
  AnswerRightlyThenExpectEverythingInstalled(window, *box,
                                             GetParam().encryptHeaders ? "" : "password-box.png");
}

TEST_P(EncryptedReleaseEndToEnd, AMistypedPasswordIsAskedAgainAndThenInstalls) {
  const unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(AnswerPasswordBox(window, "Brivanth 2.0?", "Return")) << "no password box";
  std::optional<unsigned long> again = WaitForPasswordBox(window);
  ASSERT_TRUE(again) << "the box did not come back";
  AnswerRightlyThenExpectEverythingInstalled(window, *again, "password-box-again.png");
}

TEST_P(EncryptedReleaseEndToEnd, ThreeWrongAnswersEndInTheWarningBoxWithNothingInstalled) {
  const unsigned long window = Start();
  ASSERT_NE(window, 0u);
  for (const char* typed : {"one", "two", "three"})
    ASSERT_TRUE(AnswerPasswordBox(window, typed, "Return")) << "no box for " << typed;
  ExpectTheWarningAndNothingInstalled(*installer_, window);
}

TEST_P(EncryptedReleaseEndToEnd, CancelEndsInTheWarningBoxWithNothingInstalled) {
  const unsigned long window = Start();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(AnswerPasswordBox(window, kPassword, "Escape")) << "no password box";
  ExpectTheWarningAndNothingInstalled(*installer_, window);
}

INSTANTIATE_TEST_SUITE_P(Encrypted, EncryptedReleaseEndToEnd,
                         testing::Values(Layout{"Rar4Headers", mkrar::Format::Rar4, true},
                                         Layout{"Rar5Headers", mkrar::Format::Rar5, true},
                                         Layout{"Rar5Files", mkrar::Format::Rar5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
