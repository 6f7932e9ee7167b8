// Under a real window manager (openbox): the windows are placed and sized by their outer
// frames, boxes are wide enough for their titles, and each window offers only what it allows.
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
  // It can be maximised and closed, not minimised (openbox allows minimising every window
  // that it frames, whatever the window offers).
  const std::optional<unsigned> functions = MotifFunctions(*information);
  ASSERT_TRUE(functions);
  EXPECT_EQ(*functions & (kMotifMinimize | kMotifMaximize | kMotifClose),
            kMotifMaximize | kMotifClose);
  const std::string actions = AllowedActions(*information);
  for (const char* action : {"MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE", "CLOSE"})
    EXPECT_TRUE(Allows(actions, action)) << action << " in " << actions;
  // Minimised all the same, it comes back with the Info link.
  X11Session::Minimize(*information);
  EXPECT_TRUE(WaitUntil([&] {
    return !X11Session::Mapped(*information) &&
           X11Session::Property(*information, "WM_STATE").find("Iconic") != std::string::npos;
  }));
  std::this_thread::sleep_for(200ms);  // as a user's next click comes
  ClickIn(*window, 30, 184);
  EXPECT_TRUE(WaitUntil([&] { return X11Session::Mapped(*information); }))
      << "the Info link did not bring it back";
  frame = X11Session::WaitForFrame(*information, 10s);
  ASSERT_TRUE(frame);
  // openbox animates the window's way back.
  WaitUntil([&] { return X11Session::OuterGeometry(*information, *frame) == designed; });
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

TEST_F(WindowManagerEndToEnd, TheInstallerWindowCanBeNeitherMovedNorResized) {
  PutSampleRelease();
  InstallerProcess installer(InstallerExecutable(), release.Path());
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);
  EXPECT_EQ(MotifFunctions(*window), kMotifClose);
  const std::string actions = AllowedActions(*window);
  EXPECT_TRUE(Allows(actions, "CLOSE")) << actions;
  for (const char* action : {"MOVE", "RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
    EXPECT_FALSE(Allows(actions, action)) << action << " in " << actions;

  // As a user tries it: Alt and the left button drag to move, the right button to resize.
  const WindowGeometry place{312, 234, 400, 300};
  ASSERT_EQ(X11Session::Geometry(*window), place);
  X11Session::AltDrag(place.left + 200, place.top + 20, place.left + 250, place.top + 80, 1);
  X11Session::AltDrag(place.left + 390, place.top + 290, place.left + 490, place.top + 360, 3);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(X11Session::Geometry(*window), place);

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
    std::optional<unsigned long> window;
    if (c.pressInstall) {
      window = X11Session::WaitForWindow("Install", 10s);
      ASSERT_TRUE(window);
      ClickIn(*window, 30, 215);   // the Install link
      ClickIn(*window, 276, 228);  // the Install button of the directory page
    }
    std::optional<unsigned long> box = ExpectFramedBoxFitsAndIsCentred("Warning");
    ASSERT_TRUE(box);
    // A dialog of the installer window, where that is shown, offering only to be closed.
    EXPECT_NE(
        X11Session::Property(*box, "_NET_WM_WINDOW_TYPE").find("= _NET_WM_WINDOW_TYPE_DIALOG"),
        std::string::npos);
    if (window) {
      char owner[32];
      std::snprintf(owner, sizeof owner, "window id # 0x%lx", *window);
      EXPECT_NE(X11Session::Property(*box, "WM_TRANSIENT_FOR").find(owner), std::string::npos)
          << X11Session::Property(*box, "WM_TRANSIENT_FOR") << " for " << owner;
    }
    const std::optional<unsigned> functions = MotifFunctions(*box);
    ASSERT_TRUE(functions);
    EXPECT_EQ(*functions & (kMotifMinimize | kMotifMaximize | kMotifClose), kMotifClose);
    const std::string actions = AllowedActions(*box);
    EXPECT_TRUE(Allows(actions, "CLOSE")) << actions;
    for (const char* action : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
      EXPECT_FALSE(Allows(actions, action)) << action << " in " << actions;
    if (window) {
      // openbox minimises any window it frames when asked; the box then takes its owner with
      // it instead of leaving it on the screen taking no input, and both come back together.
      X11Session::Minimize(*box);
      EXPECT_TRUE(WaitUntil([&] { return !X11Session::Mapped(*window); }))
          << "the installer window stays on the screen without its box";
      X11Session::Activate(*box);
      EXPECT_TRUE(
          WaitUntil([&] { return X11Session::Mapped(*box) && X11Session::Mapped(*window); }));
    }
    X11Session::Screenshot(std::string(INSTALL_E2E_OUTPUT_DIR) + "/warning-openbox.png");
    EXPECT_TRUE(X11Session::Answer(*box, "Return"));
    EXPECT_EQ(installer.WaitForExit(10s), 0);
  }
}

}  // namespace
