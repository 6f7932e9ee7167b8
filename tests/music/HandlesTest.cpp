// Handles and the error policy: null handles are harmless, wrong ones are errors, and the
// shutdown calls succeed whatever start-up reached.
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "LibraryFixture.h"
#include "TempDir.h"
#include "XmWriter.h"

namespace {

// Checks which calls the library accepts in which state, through return values and
// MIDASgetLastError. The fixture tests run on a library that is started and initialised but has no
// background play. The plain tests below need a library in an earlier state or none at all, so
// they avoid the fixture. The error code stays until the next failure, so a test reads it right
// after the call that should set it.
class HandlesTest : public LibraryTest {
 protected:
  MIDASmodule LoadSquare() {
    const std::string file = dir_.Write("module.xm", xm::Write(xm::LoudSquareSong())).string();
    return MIDASloadModule(file.c_str());
  }

  TempDir dir_;
};

TEST_F(HandlesTest, HandlesAreDistinctAndNeverNull) {
  const MIDASmodule first = LoadSquare();
  const MIDASmodule second = LoadSquare();
  // Playing succeeds here although MIDASstartBackgroundPlay was never called.
  const MIDASplayHandle play = MIDASplayModule(first, 1);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_NE(play, 0u);
  EXPECT_NE(first, second);
  EXPECT_NE(play, first);
  EXPECT_NE(play, second);
}

TEST_F(HandlesTest, WrongHandlesAndWrongOrderAreErrors) {
  const MIDASmodule module = LoadSquare();
  const MIDASplayHandle play = MIDASplayModule(module, 1);
  ASSERT_NE(play, 0u);

  // Each row expects a different code. As the code is sticky, a call that failed without setting
  // its own would show the previous row's.
  const struct {
    const char* what;
    std::function<bool()> call;  // true when the call reported success
    int32_t error;
  } cases[] = {
      {"play an unknown module", [&] { return MIDASplayModule(module + 1000, 1) != 0; },
       MIDAS_ERR_INVALID_MODULE},
      {"play a playing module", [&] { return MIDASplayModule(module, 1) != 0; },
       MIDAS_ERR_ALREADY_PLAYING},
      {"free a playing module", [&] { return MIDASfreeModule(module) != 0; },
       MIDAS_ERR_MODULE_PLAYING},
      {"stop an unknown play handle", [&] { return MIDASstopModule(play + 1000) != 0; },
       MIDAS_ERR_INVALID_PLAY_HANDLE},
      {"init twice", [] { return MIDASinit() != 0; }, MIDAS_ERR_ALREADY_INITIALISED},
  };
  for (const auto& wrong : cases) {
    SCOPED_TRACE(wrong.what);
    EXPECT_FALSE(wrong.call());
    EXPECT_EQ(MIDASgetLastError(), wrong.error);
  }
  // A success leaves the last failure's code in place.
  EXPECT_NE(LoadSquare(), 0u);
  // This is the code of the table's last row, so a row added after "init twice" changes it.
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_ALREADY_INITIALISED);

  // The refused calls above must have left the first play running. It has to stop before the
  // module can be freed.
  EXPECT_TRUE(MIDASstopModule(play));
  EXPECT_FALSE(MIDASstopModule(play));
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_INVALID_PLAY_HANDLE);
  EXPECT_TRUE(MIDASfreeModule(module));
  EXPECT_FALSE(MIDASfreeModule(module));
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_INVALID_MODULE);
}

TEST_F(HandlesTest, AStoppedModulePlaysAgainAndCloseReleasesEverything) {
  const MIDASmodule module = LoadSquare();
  ASSERT_TRUE(MIDASstopModule(MIDASplayModule(module, 1)));
  EXPECT_NE(MIDASplayModule(module, 0), 0u);
  ASSERT_TRUE(MIDASclose());
  // Initialising again, with no new MIDASstartup, makes the refusal below one of the handle. A
  // handle from before the close stays dead.
  ASSERT_TRUE(MIDASinit());
  EXPECT_FALSE(MIDASfreeModule(module));
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_INVALID_MODULE);
}

TEST(ShutdownWithoutStartTest, StopCallsSucceedOnALibraryThatNeverStarted) {
  // A fresh process: the library's state is process-wide.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child exits with 0 when the four calls succeed in shutdown order and none of them has set
  // an error code.
  EXPECT_EXIT(
      {
        const bool allSucceed =
            MIDASstopModule(0) && MIDASfreeModule(0) && MIDASstopBackgroundPlay() && MIDASclose();
        std::exit(allSucceed && MIDASgetLastError() == MIDAS_OK ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ShutdownWithoutStartTest, CallsBeforeStartupOrInitAreRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The order matters: MIDASinit is tried before MIDASstartup, the other calls between
  // MIDASstartup and MIDASinit. The last check shows that loading and playing gave no file or
  // handle error instead.
  EXPECT_EXIT(
      {
        const bool refused = !MIDASinit() && MIDASgetLastError() == MIDAS_ERR_NOT_STARTED &&
                             MIDASstartup() && !MIDASstartBackgroundPlay(0) &&
                             MIDASgetLastError() == MIDAS_ERR_NOT_INITIALISED &&
                             MIDASloadModule("install.xm") == 0 && MIDASplayModule(1, 1) == 0 &&
                             MIDASgetLastError() == MIDAS_ERR_NOT_INITIALISED;
        std::exit(refused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ErrorMessageTest, EveryCodeHasItsOwnTextAndUnknownCodesOneOfTheirOwn) {
  std::set<std::string> texts;
  for (int32_t code = MIDAS_OK; code <= MIDAS_ERR_MODULE_PLAYING; ++code) {
    texts.insert(MIDASgetErrorMessage(code));
  }
  // Two codes sharing a text would make the set smaller than the number of codes.
  // MIDAS_ERR_MODULE_PLAYING is taken as the highest code, so a code added after it must move
  // these bounds.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(MIDAS_ERR_MODULE_PLAYING + 1));
  EXPECT_FALSE(texts.contains("Unknown error"));
  EXPECT_STREQ(MIDASgetErrorMessage(-1), "Unknown error");
  EXPECT_STREQ(MIDASgetErrorMessage(MIDAS_ERR_MODULE_PLAYING + 1), "Unknown error");
}

}  // namespace
