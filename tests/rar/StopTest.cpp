// The stop request: looked at once per file, right after its header was read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RarRunFixture.h"

using ::testing::ElementsAre;

class StopTest : public RarRunTest {
 protected:
  // Replaces the recording handler, and so writes the same entry itself before it asks for the
  // stop. The name is captured by value because the handler outlives this call.
  void StopAfter(const std::string& name) {
    rar_->OnExtract = [this, name](vcl::TObject*, RARHeaderData file, bool result) {
      unrar_double::Record("OnExtract " + FileNameOf(file) + (result ? " ok" : " failed"));
      if (FileNameOf(file) == name) rar_->SetStop(true);
    };
  }
};

// The request made after "a" is noticed only once the header of "b" has been read, so the log ends
// with that read and the close. Stopping is no failure: the result stays true, and the flag is
// cleared when it is acted on.
TEST_F(StopTest, StopBeforeTheLastFileEndsAtTheNextHeaderAndIsCleared) {
  Script({.files = {{.name = "a"}, {.name = "b"}, {.name = "c"}}});
  StopAfter("a");
  EXPECT_TRUE(rar_->Extract());
  EXPECT_FALSE(rar_->Stop());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "extract a to /target", "OnExtract a ok", "read b", "close"));
}

TEST_F(StopTest, StopAfterAFailedFileKeepsTheFailure) {
  Script({.files = {{.name = "a", .process_code = ERAR_ECREATE}, {.name = "b"}}});
  StopAfter("a");
  EXPECT_FALSE(rar_->Extract());
  // The error of "a" does not end the run by itself, as code 16 lets it go on; the stop at the
  // next header does. The earlier failure still decides the result.
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "read a", "OnExtracting a", "extract a to /target",
                          "OnExtract a failed", "OnError 16", "read b", "close"));
}

TEST_F(StopTest, StopAtTheLastFileStaysSetAndEndsTheNextRunAtItsFirstHeader) {
  Script({.comment = "note", .comment_state = 1, .files = {{.name = "a"}, {.name = "b"}}});
  StopAfter("b");
  EXPECT_TRUE(rar_->Extract());
  EXPECT_TRUE(rar_->Stop());
  // The last entry is the close, and the one before it shows that the run reached the end of the
  // archive. No header followed "b", so the request was not looked at.
  EXPECT_EQ(Log().end()[-2], "read end 10");

  // This clears the double but not the component, whose stop request is still set.
  unrar_double::Reset();
  Script({.comment = "note", .comment_state = 1, .files = {{.name = "a"}, {.name = "b"}}});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_FALSE(rar_->Stop());
  // The comment still arrives, because it is reported before the first header is read and the
  // request is looked at only after that.
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "OnComment 4 note", "read a", "close"));
}

// Without a file there is no header after which the flag would be looked at, so a request made
// before the run outlasts it.
TEST_F(StopTest, StopInAnEmptyArchivesRunStaysSet) {
  Script({});
  rar_->SetStop(true);
  EXPECT_TRUE(rar_->Extract());
  EXPECT_TRUE(rar_->Stop());
}

TEST_F(StopTest, StopEndsTheRunAtTheNextHeaderEvenWhenThatFileIsNotSelected) {
  rar_->FilesToExtract().Add("a");
  rar_->FilesToExtract().Add("c");
  Script({.files = {{.name = "a"}, {.name = "b"}, {.name = "c"}}});
  StopAfter("a");
  EXPECT_TRUE(rar_->Extract());
  EXPECT_FALSE(rar_->Stop());
  // The log has no skip entry for "b": the stop is looked at before the selection.
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "extract a to /target", "OnExtract a ok", "read b", "close"));
}
