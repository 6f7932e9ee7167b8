// The main of the widget test programs: Qt's offscreen platform, in-process; death tests
// start the program afresh, so each has a toolkit of its own.
#include <gtest/gtest.h>

#include <QtGlobal>

#include "vcl/Forms.h"

// For sanitized builds: fontconfig, below the toolkit, keeps caches that LeakSanitizer would
// report as leaks of every widget test.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  vcl::Application->Initialize(argc, argv);
  return RUN_ALL_TESTS();
}
