// Choosing the sound output: the system's, else a silent one that keeps time; a driver named
// in SDL_AUDIODRIVER is used as named.
#include <chrono>
#include <cstdlib>
#include <string>

#include "gtest/gtest.h"
#include "midas11.h"

namespace {

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MIDASstartup()); }
  void TearDown() override {
    EXPECT_TRUE(MIDASclose());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(OutputTest, WithNoDriverNamedInitAlwaysFindsAnOutput) {
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
}

TEST_F(OutputTest, ANamedDriverThatCannotStartIsAnError) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(MIDASinit());
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_SOUND_OUTPUT);
  EXPECT_STREQ(MIDASgetErrorMessage(MIDAS_ERR_SOUND_OUTPUT), "Unable to open the sound output");
  // Nothing is left half open: the next init with a working driver succeeds.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
}

}  // namespace
