// The program's start and stop sequences against the scripted double of libmidas11.so
// (LD_LIBRARY_PATH puts it first): the exact calls, in order, for success and for each step
// failing, and the message that reaches FatalError.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ExpectedCalls.h"
#include "TempDir.h"
#include "installer_window/FatalError.h"
#include "music/BackgroundMusic.h"
// Both declarations of the eleven calls in one unit: the compiler refuses any difference.
#include "midas11.h"
#include "music/midasdll.h"

namespace {

struct FatalErrorShown {
  std::string message;
};

}  // namespace

// This test's FatalError: records the message and leaves the failed sequence, as the real
// one leaves it by ending the program.
void FatalError(const std::string& message) { throw FatalErrorShown{message}; }

namespace {

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("MIDAS_DOUBLE_LOG", log_.c_str(), 1);
    setenv("MIDAS_DOUBLE_MESSAGE", "Scripted failure", 1);
    unsetenv("MIDAS_DOUBLE_FAIL");
    ModuleHandle = 0;
    PlayHandle = 0;
  }

  // Runs `sequence`; returns the message FatalError got, or "" when it was not called.
  std::string Run(void (*sequence)()) {
    try {
      sequence();
    } catch (const FatalErrorShown& shown) {
      return shown.message;
    }
    return "";
  }

  // The calls logged since the last read.
  Calls TakeCalls() {
    Calls calls;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    in.close();
    std::filesystem::remove(log_);
    return calls;
  }

  TempDir dir_;
  std::filesystem::path log_ = dir_.path() / "calls.log";
};

TEST_F(SequenceTest, StartAndStopMakeTheirCallsInOrderAndKeepTheHandles) {
  EXPECT_EQ(Run(StartBackgroundMusic), "");
  ASSERT_EQ(TakeCalls(), kStart) << "is the double first on LD_LIBRARY_PATH?";
  EXPECT_EQ(ModuleHandle, 7u);
  EXPECT_EQ(PlayHandle, 9u);
  EXPECT_EQ(Run(StopBackgroundMusic), "");
  EXPECT_EQ(TakeCalls(), kStop);
}

TEST_F(SequenceTest, AFailingStartStepShowsTheLibrarysTextAndSkipsTheRest) {
  const struct {
    const char* step;
    std::size_t callsMade;
  } cases[] = {{"MIDASinit", 2},
               {"MIDASstartBackgroundPlay", 3},
               {"MIDASloadModule", 4},
               {"MIDASplayModule", 5}};
  for (const auto& failing : cases) {
    SCOPED_TRACE(failing.step);
    setenv("MIDAS_DOUBLE_FAIL", failing.step, 1);
    EXPECT_EQ(Run(StartBackgroundMusic), "Scripted failure");
    EXPECT_EQ(TakeCalls(), Concat({Prefix(kStart, failing.callsMade), kMusicError}));
  }
}

TEST_F(SequenceTest, TheResultOfStartupIsNotExamined) {
  setenv("MIDAS_DOUBLE_FAIL", "MIDASstartup", 1);
  EXPECT_EQ(Run(StartBackgroundMusic), "");
  EXPECT_EQ(TakeCalls(), kStart);
}

TEST_F(SequenceTest, AFailedLoadLeavesTheHandlesAtZeroForTheStopSequence) {
  setenv("MIDAS_DOUBLE_FAIL", "MIDASloadModule", 1);
  Run(StartBackgroundMusic);
  TakeCalls();
  unsetenv("MIDAS_DOUBLE_FAIL");
  EXPECT_EQ(Run(StopBackgroundMusic), "");
  EXPECT_EQ(TakeCalls(), (Calls{"MIDASstopModule 0", "MIDASfreeModule 0", "MIDASstopBackgroundPlay",
                                "MIDASclose"}));
}

TEST_F(SequenceTest, AFailingStopStepShowsTheLibrarysTextAndSkipsTheRest) {
  const char* steps[] = {"MIDASstopModule", "MIDASfreeModule", "MIDASstopBackgroundPlay",
                         "MIDASclose"};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i]);
    Run(StartBackgroundMusic);
    TakeCalls();
    setenv("MIDAS_DOUBLE_FAIL", steps[i], 1);
    EXPECT_EQ(Run(StopBackgroundMusic), "Scripted failure");
    EXPECT_EQ(TakeCalls(), Concat({Prefix(kStop, i + 1), kMusicError}));
    unsetenv("MIDAS_DOUBLE_FAIL");
  }
}

}  // namespace
