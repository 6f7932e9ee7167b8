// The end-to-end tests' fixture: a release folder to start the installer in, and the display.
#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "InstallerProcess.h"
#include "ReleaseFolder.h"
#include "X11Session.h"

using namespace std::chrono_literals;

class EndToEndTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!X11Session::Available()) GTEST_SKIP() << "no X display (test.sh provides one)";
  }

  // The sample release's description, music and information file in the folder.
  void PutSampleRelease() {
    for (const char* name : {"install.ini", "install.xm", "brivanth.nfo"})
      if (std::filesystem::exists(SampleFolder() / name)) release.Copy(SampleFolder() / name, name);
  }

  // Clicks a point of the installer window given in its own coordinates.
  static void ClickIn(unsigned long window, int x, int y) {
    WindowGeometry place = X11Session::Geometry(window);
    X11Session::Click(place.left + x, place.top + y);
  }

  ReleaseFolder release;
};
