// The fixture of the end-to-end tests that need a real window manager: they run on the
// second X server that test.sh starts with openbox (INSTALL_WM_DISPLAY), the others keep
// the bare one. Skips where there is no such server.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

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

  // Waits up to ten seconds for the condition; false if it never held.
  static bool WaitUntil(const std::function<bool()>& condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; !condition();) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }

  // The Motif functions a window offers (_MOTIF_WM_HINTS), nothing where it names none.
  static constexpr unsigned kMotifResize = 0x2, kMotifMove = 0x4, kMotifMinimize = 0x8,
                            kMotifMaximize = 0x10, kMotifClose = 0x20;
  static std::optional<unsigned> MotifFunctions(unsigned long window) {
    unsigned flags = 0, functions = 0;
    if (std::sscanf(X11Session::Property(window, "_MOTIF_WM_HINTS").c_str(),
                    "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = %x, %x", &flags, &functions) != 2 ||
        (flags & 1) == 0)
      return std::nullopt;
    return functions;
  }

  // The actions that openbox allows the window (_NET_WM_ALLOWED_ACTIONS), once it has set
  // them: "CLOSE MOVE RESIZE ...".
  static std::string AllowedActions(unsigned long window) {
    std::string actions;
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         actions.empty() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms))
      actions = X11Session::Property(window, "_NET_WM_ALLOWED_ACTIONS");
    for (std::size_t at; (at = actions.find("_NET_WM_ACTION_")) != std::string::npos;)
      actions.erase(at, std::string("_NET_WM_ACTION_").size());
    while (!actions.empty() && actions.back() == '\n') actions.pop_back();
    return actions;
  }
  static bool Allows(const std::string& actions, const std::string& action) {
    return (" " + actions + ",").find(" " + action + ",") != std::string::npos;
  }

 private:
  std::optional<std::string> previousDisplay_;
  ReleaseFolder program_;
};
