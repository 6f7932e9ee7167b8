// The library's callbacks: data progress with the running position, volume changes, runs
// begun from a handler, and the run's fixed working storage.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "RarRunFixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using unrar_double::Record;

namespace {

// Records each block with its running position and answers `answer`.
TProcessDataProcN RecordData(TRAR& rar, int answer = 1) {
  // `rar` is captured by reference, so the component must outlive the handler, while `answer` is
  // copied. The double logs its own "data" line after the handler returns, which is why each
  // "OnProcessData" line comes before it.
  return [&rar, answer](vcl::TObject* sender, unsigned char*, int size, int position) {
    EXPECT_EQ(sender, &rar);
    Record("OnProcessData " + std::to_string(size) + " at " + std::to_string(position));
    return answer;
  };
}

}  // namespace

// The position given to the handler already includes the current block: 100, 100 + 200 = 300, 300
// + 50 = 350. The total starts again for the next file, so b's block of 30 is reported at 30 and
// not at 380.
TEST_F(RarRunTest, RunningPositionAddsUpEachFilesBlocksFromZero) {
  Script({.files = {{.name = "a", .blocks = {100, 200, 50}}, {.name = "b", .blocks = {30}}}});
  // 7 differs from the default answer 1 seen in other tests, so "-> 7" in the log proves that the
  // handler's own value reached the library.
  rar_->OnProcessData = RecordData(*rar_, 7);
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "set data callback", "read a", "OnExtracting a",
                          "extract a to /target", "OnProcessData 100 at 100", "data 100 -> 7",
                          "OnProcessData 200 at 300", "data 200 -> 7", "OnProcessData 50 at 350",
                          "data 50 -> 7", "OnExtract a ok", "read b", "OnExtracting b",
                          "extract b to /target", "OnProcessData 30 at 30", "data 30 -> 7",
                          "OnExtract b ok", "read end 10", "close"));
}

// INT_MAX + 2 is 2147483649, which as a signed 32-bit value is -2147483647, or INT_MIN + 1; one
// byte more gives INT_MIN + 2. Overflow of a plain `int` sum is undefined in C++, so the total has
// to be kept in a type that wraps or is wider.
TEST_F(RarRunTest, RunningPositionWrapsAsA32BitValuePastTwoGigabytes) {
  Script({.files = {{.name = "big", .blocks = {INT_MAX, 2, 1}}}});
  std::vector<int> positions;
  rar_->OnProcessData = [&](vcl::TObject*, unsigned char*, int, int position) {
    positions.push_back(position);
    return 1;
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(positions, ElementsAre(INT_MAX, INT_MIN + 1, INT_MIN + 2));
}

// The script has a volume change and a data block, yet the log has no "set ... callback" line and
// no trace of either event. Assigning a handler is what makes a run install the matching callback.
TEST_F(RarRunTest, CallbacksAreInstalledOnlyForHandlersAssignedAtTheStart) {
  Script({.files = {
              {.name = "a", .volume_changes = {{"disk1.r00", RAR_VOL_NOTIFY}}, .blocks = {10}}}});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "extract a to /target", "OnExtract a ok", "read end 10", "close"));
}

TEST_F(RarRunTest, VolumeChangeHandsTheNameAndModeOnAndTheAnswerBack) {
  Script(
      {.files = {{.name = "a",
                  .volume_changes = {{"disk1.r00", RAR_VOL_NOTIFY}, {"disk2.rar", RAR_VOL_ASK}}}}});
  rar_->OnVolumeChange = [&](vcl::TObject* sender, char* name, int mode) {
    EXPECT_EQ(sender, rar_);
    Record("OnVolumeChange " + std::string(name) + " " + std::to_string(mode));
    // A different answer for each mode, so the log shows that neither is replaced on the way: 5
    // for the notification (mode 1), -1 for the request (mode 0).
    return mode == RAR_VOL_ASK ? -1 : 5;
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "set volume callback", "read a",
                                 "OnExtracting a", "extract a to /target",
                                 "OnVolumeChange disk1.r00 1", "volume disk1.r00 mode 1 -> 5",
                                 "OnVolumeChange disk2.rar 0", "volume disk2.rar mode 0 -> -1",
                                 "OnExtract a ok", "read end 10", "close"));
}

// The callbacks stay installed for the whole run, so they are still called once the handlers are
// gone and must then answer by themselves: 1 for a volume notification (v2), -1 for a volume
// request (v3) and 1 for data (the block of 20).
TEST_F(RarRunTest, HandlersUnboundDuringTheRunLeaveTheLibraryItsDefaultAnswers) {
  Script(
      {.files = {
           {.name = "a",
            .volume_changes = {{"v1", RAR_VOL_NOTIFY}, {"v2", RAR_VOL_NOTIFY}, {"v3", RAR_VOL_ASK}},
            .blocks = {10, 20}}}});
  rar_->OnVolumeChange = [&](vcl::TObject*, char*, int) {
    rar_->OnVolumeChange = nullptr;  // the handler unbinds itself while it runs
    // This answer still has to reach the library although the field is empty by now; the log
    // expects "volume v1 mode 1 -> 5".
    return 5;
  };
  rar_->OnProcessData = [&](vcl::TObject*, unsigned char*, int, int) {
    rar_->OnProcessData = nullptr;
    return 5;
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "set volume callback", "set data callback", "read a",
                          "OnExtracting a", "extract a to /target", "volume v1 mode 1 -> 5",
                          "volume v2 mode 1 -> 1", "volume v3 mode 0 -> -1", "data 10 -> 5",
                          "data 20 -> 1", "OnExtract a ok", "read end 10", "close"));
}

// The library calls back into the component while another component's run is open, so each
// callback must find its own run. The outer position shows it: after the inner block of 5, the
// next outer block is reported at 10 + 20 = 30.
TEST_F(RarRunTest, RunBegunFromAHandlerOfAnotherComponentLeavesTheOuterRunIntact) {
  Script({.files = {{.name = "a", .blocks = {10, 20}}, {.name = "b"}}});
  Script({.files = {{.name = "x", .blocks = {5}}}}, "other.rar");
  TRAR other(&form_);
  other.SetArchiveName("other.rar");
  other.SetTargetDir("/elsewhere");
  RecordEvents(other);
  other.OnProcessData = RecordData(other);
  rar_->OnProcessData = [&](vcl::TObject*, unsigned char*, int size, int position) {
    Record("outer data " + std::to_string(size) + " at " + std::to_string(position));
    // True for the first block alone, since the second arrives at 30, so the inner run starts
    // once. It ends before this handler returns, which puts the whole of other.rar in the log
    // ahead of "data 10 -> 1".
    if (position == 10) {
      EXPECT_TRUE(other.Extract());
    }
    return 1;
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(
      Log(), ElementsAre("open disk1.rar", "set data callback", "read a", "OnExtracting a",
                         "extract a to /target", "outer data 10 at 10", "open other.rar",
                         "set data callback", "read x", "OnExtracting x", "extract x to /elsewhere",
                         "OnProcessData 5 at 5", "data 5 -> 1", "OnExtract x ok", "read end 10",
                         "close", "data 10 -> 1", "outer data 20 at 30", "data 20 -> 1",
                         "OnExtract a ok", "read b", "OnExtracting b", "extract b to /target",
                         "OnExtract b ok", "read end 10", "close"));
}

// Harder than with two components, as both runs share one object with its properties and handlers.
// The running position, the target folder and the open archive have to belong to the run and not
// to the component.
TEST_F(RarRunTest, RunOfTheSameComponentBegunFromItsHandlerLeavesTheOuterRunIntact) {
  Script({.files = {{.name = "a", .blocks = {10, 20}}, {.name = "b"}}});
  Script({.files = {{.name = "x", .blocks = {5}}}}, "other.rar");
  bool nested = false;
  rar_->OnProcessData = [&](vcl::TObject*, unsigned char*, int size, int position) {
    Record("OnProcessData " + std::to_string(size) + " at " + std::to_string(position));
    if (!nested) {
      // Set before `Extract`, because the inner run calls this same handler for its block of 5 and
      // would otherwise begin yet another run.
      nested = true;
      // The new name and folder apply to the inner run. The outer one keeps the values it started
      // with, so the log still expects "extract b to /target" afterwards.
      rar_->SetArchiveName("other.rar");
      rar_->SetTargetDir("/elsewhere");
      EXPECT_TRUE(rar_->Extract());
    }
    return 1;
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(
      Log(), ElementsAre("open disk1.rar", "set data callback", "read a", "OnExtracting a",
                         "extract a to /target", "OnProcessData 10 at 10", "open other.rar",
                         "set data callback", "read x", "OnExtracting x", "extract x to /elsewhere",
                         "OnProcessData 5 at 5", "data 5 -> 1", "OnExtract x ok", "read end 10",
                         "close", "data 10 -> 1", "OnProcessData 20 at 30", "data 20 -> 1",
                         "OnExtract a ok", "read b", "OnExtracting b", "extract b to /target",
                         "OnExtract b ok", "read end 10", "close"));
}

TEST_F(RarRunTest, OneHeaderAndOneCommentBufferServeTheWholeRun) {
  Script(
      {.comment = "c", .comment_state = 1, .files = {{.name = "a"}, {.name = "b"}, {.name = "c"}}});
  EXPECT_TRUE(rar_->Extract());
  const unrar_double::Observed& seen = unrar_double::Seen();
  EXPECT_THAT(seen.open_modes, ElementsAre(unsigned{RAR_OM_EXTRACT}));
  EXPECT_THAT(seen.open_comment_sizes, ElementsAre(kCommentBufferSize));
  // Three files and the read that finds the end of the archive make four header reads.
  ASSERT_EQ(seen.header_records.size(), 4u);
  // A set drops equal entries, so a size of 1 means that all four reads were given the same
  // record.
  EXPECT_EQ(std::set(seen.header_records.begin(), seen.header_records.end()).size(), 1u);
  for (std::size_t i = 0; i < seen.header_records.size(); ++i) {
    // The buffer given when the archive was opened is handed on with each header, so it has to
    // stay valid until the run ends.
    EXPECT_EQ(seen.header_comment_buffers[i], seen.open_comment_buffers[0]);
    EXPECT_EQ(seen.header_comment_sizes[i], kCommentBufferSize);
  }
}
