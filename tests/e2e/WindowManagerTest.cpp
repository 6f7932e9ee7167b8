// Under a real window manager (openbox): the windows are placed and sized by their outer
// frames, and boxes are wide enough for their titles.
#include "WindowManagerEndToEnd.h"

namespace {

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
  const WindowGeometry designed{221, 117, 418, 342};
  EXPECT_EQ(X11Session::OuterGeometry(*information, *frame), designed);
  X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/release-information-openbox.png");

  // Closed from its title bar and shown again: the same frame at the same place.
  X11Session::Close(*information);
  ASSERT_TRUE(X11Session::WaitForNoWindow("Release Information.", 10s));
  ClickIn(*window, 30, 184);
  information = X11Session::WaitForWindow("Release Information.", 10s);
  ASSERT_TRUE(information);
  frame = X11Session::WaitForFrame(*information, 10s);
  ASSERT_TRUE(frame);
  EXPECT_EQ(X11Session::OuterGeometry(*information, *frame), designed);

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
    InstallerProcess installer(ProgramFolder() / "install", folder.Path());
    if (c.pressInstall) {
      std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
      ASSERT_TRUE(window);
      ClickIn(*window, 30, 215);   // the Install link
      ClickIn(*window, 276, 228);  // the Install button of the directory page
    }
    std::optional<unsigned long> box = ExpectFramedBoxFitsAndIsCentred("Warning");
    ASSERT_TRUE(box);
    X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/warning-openbox.png");
    EXPECT_TRUE(X11Session::Answer(*box, "Return"));
    EXPECT_EQ(installer.WaitForExit(10s), 0);
  }
}

}  // namespace
