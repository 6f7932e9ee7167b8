// The real music library, initialised on whichever driver SDL_AUDIODRIVER names (the tests
// set "dummy" unless they capture the output), and shut down after each test.
#pragma once

#include <gtest/gtest.h>

#include "midas11.h"

class LibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MIDASstartup());
    ASSERT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
  }
  void TearDown() override { EXPECT_TRUE(MIDASclose()); }
};
