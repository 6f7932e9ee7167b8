// The fixture of the end-to-end tests that need a real window manager: they run on the
// second X server that test.sh starts with openbox (INSTALL_WM_DISPLAY), the others keep
// the bare one. Skips where there is no such server.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "EndToEndTest.h"

class WindowManagerEndToEnd : public EndToEndTest {
 protected:
  static constexpr int kScreenWidth = 1024, kScreenHeight = 768;

  void SetUp() override {
    const char* display = std::getenv("INSTALL_WM_DISPLAY");
    if (display == nullptr || *display == '\0')
      GTEST_SKIP() << "no display with a window manager (test.sh provides one)";
    if (const char* previous = std::getenv("DISPLAY")) previousDisplay_ = previous;
    setenv("DISPLAY", display, 1);
    EndToEndTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(X11Session::WindowManagerRuns()) << "no window manager on " << display;
  }
  void TearDown() override {
    if (previousDisplay_) setenv("DISPLAY", previousDisplay_->c_str(), 1);
  }

  // A folder with a copy of the executable and its two libraries, and no archive.
  const std::filesystem::path& ProgramFolder() {
    if (!std::filesystem::exists(program_ / "install")) {
      for (const char* name : {"install", "libunrar.so", "libmidas11.so"})
        if (std::filesystem::exists(InstallerExecutable().parent_path() / name))
          program_.Copy(InstallerExecutable().parent_path() / name, name);
      std::filesystem::permissions(program_ / "install", std::filesystem::perms::owner_exec,
                                   std::filesystem::perm_options::add);
    }
    return program_.Path();
  }

  // The box titled `title` once the window manager has framed it: wide enough for its title
  // ("Warning" with openbox's icon and three buttons needs about 175 pixels) and centred on
  // the screen by its outer frame. Returns the box, or nothing.
  std::optional<unsigned long> ExpectFramedBoxFitsAndIsCentred(const std::string& title) {
    std::optional<unsigned long> box = X11Session::WaitForWindow(title, 10s);
    EXPECT_TRUE(box) << "no box titled " << title;
    if (!box) return box;
    std::optional<FrameExtents> frame = X11Session::WaitForFrame(*box, 10s);
    EXPECT_TRUE(frame) << "openbox put no frame around the box";
    if (!frame) return box;
    WindowGeometry outer = X11Session::OuterGeometry(*box, *frame);
    EXPECT_GE(outer.width, 180);
    EXPECT_NEAR(outer.left, (kScreenWidth - outer.width) / 2, 1);
    EXPECT_NEAR(outer.top, (kScreenHeight - outer.height) / 2, 1);
    return box;
  }

 private:
  std::optional<std::string> previousDisplay_;
  ReleaseFolder program_;
};
