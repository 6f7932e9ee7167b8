// Under a real window manager (openbox, on the second X server that test.sh starts): the
// windows are placed and sized by their outer frames, and boxes are wide enough for their
// titles.
#include <cstdlib>
#include <optional>
#include <string>

#include "EndToEndTest.h"

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

class WindowManagerEndToEnd : public EndToEndTest {
 protected:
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

  // A copy of the program without the release's archive beside it.
  std::filesystem::path ProgramWithoutArchive() {
    for (const char* name : {"install", "libunrar.so", "libmidas11.so"})
      if (std::filesystem::exists(InstallerExecutable().parent_path() / name))
        program_.Copy(InstallerExecutable().parent_path() / name, name);
    std::filesystem::permissions(program_ / "install", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return program_ / "install";
  }

 private:
  std::optional<std::string> previousDisplay_;
  ReleaseFolder program_;
};

TEST_F(WindowManagerEndToEnd, TheInformationWindowsFrameHasTheDesignedSizeAndPlace) {
  PutSampleRelease();
  InstallerProcess installer(InstallerExecutable(), release.Path());
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);
  EXPECT_EQ(X11Session::Geometry(*window), (WindowGeometry{312, 234, 400, 300}))
      << "the borderless installer window is centred as without a window manager";

  ClickIn(*window, 30, 184);  // the Info link
  std::optional<unsigned long> information = X11Session::WaitForWindow("Release Information.", 10s);
  ASSERT_TRUE(information);
  std::optional<FrameExtents> frame = X11Session::WaitForFrame(*information, 10s);
  ASSERT_TRUE(frame) << "openbox put no frame around it";
  EXPECT_GT(frame->top, 0) << "a title bar";
  EXPECT_EQ(X11Session::OuterGeometry(*information, *frame), (WindowGeometry{221, 117, 418, 342}));
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/release-information-openbox.png");

  ClickIn(*window, 90, 278);  // Exit
  EXPECT_EQ(installer.WaitForExit(10s), 0);
}

TEST_F(WindowManagerEndToEnd, WarningBoxesShowTheirTitleAndAreCentredByTheirFrame) {
  struct Case {
    const char* name;
    bool withIni;
    bool pressInstall;
  };
  const Case cases[] = {
      {"no install.ini at start-up", false, false},
      {"the archive missing at Install", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseFolder folder;
    if (c.withIni)
      for (const char* name : {"install.ini", "install.xm"})
        folder.Copy(SampleFolder() / name, name);
    InstallerProcess installer(ProgramWithoutArchive(), folder.Path());
    if (c.pressInstall) {
      std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
      ASSERT_TRUE(window);
      ClickIn(*window, 30, 215);   // the Install link
      ClickIn(*window, 276, 228);  // the Install button of the directory page
    }
    std::optional<unsigned long> box = X11Session::WaitForWindow("Warning", 10s);
    ASSERT_TRUE(box) << "no warning box";
    std::optional<FrameExtents> frame = X11Session::WaitForFrame(*box, 10s);
    ASSERT_TRUE(frame);
    WindowGeometry outer = X11Session::OuterGeometry(*box, *frame);
    // "Warning" with openbox's icon and three buttons needs about 175 pixels.
    EXPECT_GE(outer.width, 180);
    EXPECT_NEAR(outer.left, (kScreenWidth - outer.width) / 2, 1);
    EXPECT_NEAR(outer.top, (kScreenHeight - outer.height) / 2, 1);
    X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/warning-openbox.png");
    EXPECT_TRUE(X11Session::Answer(*box, "Return"));
    EXPECT_EQ(installer.WaitForExit(10s), 0);
  }
}

}  // namespace
