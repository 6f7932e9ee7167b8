// The extraction run against the scripted double: the order of library calls and events,
// the selection, the password request, the failures and the stop request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RarRunFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using unrar_double::Archive;
using unrar_double::File;

// With no name there is nothing to open, so the run ends before its first library call: the log
// holds the error alone, with no open or close entry. Code 13 is the one that a bad archive gives
// too.
TEST_F(RarRunTest, EmptyArchiveNameIsReportedWithoutCallingTheLibrary) {
  rar_->SetArchiveName("");
  EXPECT_FALSE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("OnError 13"));
}

TEST_F(RarRunTest, ExtractsEveryFileInArchiveOrderWhenNothingIsSelected) {
  Script({.files = {{.name = "a.txt"}, {.name = "sub/b.txt"}, {.name = "c.txt"}}});
  EXPECT_TRUE(rar_->Extract());
  // The whole log is compared, so this pins the order for each file: header read, OnExtracting,
  // the library's extraction, then OnExtract with the result. The loop ends when a header read
  // returns 10, the end of the archive, and the handle is closed last.
  EXPECT_THAT(
      Log(), ElementsAre("open disk1.rar", "read a.txt", "OnExtracting a.txt",
                         "extract a.txt to /target", "OnExtract a.txt ok", "read sub/b.txt",
                         "OnExtracting sub/b.txt", "extract sub/b.txt to /target",
                         "OnExtract sub/b.txt ok", "read c.txt", "OnExtracting c.txt",
                         "extract c.txt to /target", "OnExtract c.txt ok", "read end 10", "close"));
}

TEST_F(RarRunTest, ArchiveWithoutFilesFiresNoEvent) {
  Script({});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read end 10", "close"));
}

TEST_F(RarRunTest, EventsHandTheHeaderByValueWithTheVolumeName) {
  // Only the first file names its volume. The second falls back to the name the archive was opened
  // with, which is why the two recorded names differ.
  Script({.files = {{.name = "a.txt", .volume = "/media/cd/disk1.rar"}, {.name = "b.txt"}}});
  std::vector<std::string> volumes;
  // Replaces the fixture's recording handler, so this run logs no OnExtracting entries, while
  // OnExtract still records.
  rar_->OnExtracting = [&](vcl::TObject*, RARHeaderData file) {
    volumes.emplace_back(file.ArcName);
    std::memset(file.FileName, 'X', sizeof file.FileName);  // must not reach the component
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(volumes, ElementsAre("/media/cd/disk1.rar", "disk1.rar"));
  // OnExtract comes after the overwriting handler. Had that handler written into the component's
  // own header, the name logged here would be a row of X.
  EXPECT_THAT(Log(), ::testing::Contains("OnExtract a.txt ok"));
}

TEST_F(RarRunTest, FailedOpenClosesFirstThenReportsAndFiresNothingElse) {
  struct Case {
    unsigned open_result;
    bool handle_on_failure;
    std::vector<std::string> log;
  };
  // A failing open may still hand back a handle. Then the handle is closed before the error is
  // reported; without a handle there is nothing to close and the error follows the open at once.
  const Case cases[] = {
      {ERAR_BAD_ARCHIVE, true, {"open disk1.rar", "close", "OnError 13"}},
      {ERAR_NO_MEMORY, false, {"open disk1.rar", "OnError 11"}},
  };
  rar_->OnVolumeChange = [](vcl::TObject*, char*, int) { return 1; };
  rar_->OnProcessData = [](vcl::TObject*, unsigned char*, int, int) { return 1; };
  for (const Case& c : cases) {
    unrar_double::Reset();
    // The script offers a readable comment and a file, so a run that went on after the failed open
    // would show up as extra log entries.
    Script({.open_result = c.open_result,
            .handle_on_failure = c.handle_on_failure,
            .comment = "hello",
            .comment_state = 1,
            .files = {{.name = "a.txt"}}});
    EXPECT_FALSE(rar_->Extract());
    EXPECT_EQ(Log(), c.log) << "open result " << c.open_result;
  }
}

// No archive is scripted under this name, so the open itself fails with 15. No handle was given,
// hence no close entry.
TEST_F(RarRunTest, MissingArchiveIsTheLibrarysOpenError) {
  rar_->SetArchiveName("/nowhere/disk1.rar");
  EXPECT_FALSE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open /nowhere/disk1.rar", "OnError 15"));
}

TEST_F(RarRunTest, CommentIsReportedOnceBeforeAnyFileEventOnlyWhenReadWhole) {
  // State 1 means the comment was read whole. The reported size is 9, the length of "Greetings"
  // without a terminator.
  Script({.comment = "Greetings", .comment_state = 1, .files = {{.name = "a"}, {.name = "b"}}});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "OnComment 9 Greetings", "read a", "OnExtracting a",
                          "extract a to /target", "OnExtract a ok", "read b", "OnExtracting b",
                          "extract b to /target", "OnExtract b ok", "read end 10", "close"));

  // State 0 stands for no comment and ERAR_SMALL_BUF for one cut short by the buffer. Neither
  // fires OnComment, even though the script holds text, and the run still succeeds.
  for (unsigned state : {0u, unsigned{ERAR_SMALL_BUF}}) {
    unrar_double::Reset();
    Script({.comment = "Greetings", .comment_state = state});
    EXPECT_TRUE(rar_->Extract());
    EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read end 10", "close")) << state;
  }
}

// The selected name must match in full, apart from case: README.TXT is taken, while
// README.TXT.BAK, which merely begins with it, is not. A file left out still goes through the
// library as a skip, so that the reading moves on to the next header, but it fires no event.
TEST_F(RarRunTest, SelectionIgnoresCaseAndSkipsTheRestSilently) {
  rar_->FilesToExtract().Add("readme.txt");
  Script({.files = {{.name = "INSTALL.EXE"}, {.name = "README.TXT"}, {.name = "README.TXT.BAK"}}});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read INSTALL.EXE",
                                 "skip INSTALL.EXE to /target", "read README.TXT",
                                 "OnExtracting README.TXT", "extract README.TXT to /target",
                                 "OnExtract README.TXT ok", "read README.TXT.BAK",
                                 "skip README.TXT.BAK to /target", "read end 10", "close"));
}

TEST_F(RarRunTest, NameFillingTheWholeFieldTakesPartInTheSelectionWhole) {
  // 260 characters fill the FileName field exactly and leave no room for a terminating zero, so
  // the length must come from the field's size.
  const std::string full(260, 'n');
  rar_->FilesToExtract().Add(full);
  // A byte of the flags follows the field at once: a name read past the field would grow.
  Script({.files = {{.name = full, .flags = RHDF_SOLID}, {.name = full.substr(0, 259)}}});
  std::vector<std::size_t> lengths;
  rar_->OnExtracting = [&](vcl::TObject*, RARHeaderData file) {
    lengths.push_back(FileNameOf(file).size());
  };
  EXPECT_TRUE(rar_->Extract());
  // One entry means that only the full name was selected. The second name is its first 259
  // characters, so a comparison that dropped the last character would have taken both files.
  EXPECT_THAT(lengths, ElementsAre(260u));
  EXPECT_THAT(Log(), ::testing::Contains("skip " + full.substr(0, 259) + " to /target"));
}

// An empty target is passed on as a null pointer and not as an empty string, for skipped and
// extracted files alike.
TEST_F(RarRunTest, EmptyTargetDirGivesTheLibraryANullDestinationForSkipsToo) {
  rar_->SetTargetDir("");
  rar_->FilesToExtract().Add("b");
  Script({.files = {{.name = "a"}, {.name = "b"}}});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(
      Log(), ElementsAre("open disk1.rar", "read a", "skip a to (null)", "read b", "OnExtracting b",
                         "extract b to (null)", "OnExtract b ok", "read end 10", "close"));
}

TEST_F(RarRunTest, DestinationIsTakenOnceSoAHandlerChangingTargetDirDoesNotReachTheRun) {
  Script({.files = {{.name = "a"}, {.name = "b"}}});
  // Setting a much longer text makes the string reallocate. A run that kept a pointer to the old
  // text would read freed memory at the next file; the log shows /target for both files instead.
  // This handler also replaces the recording one, so no OnExtracting entries appear.
  rar_->OnExtracting = [&](vcl::TObject*, RARHeaderData) {
    rar_->SetTargetDir(std::string(4096, 'z'));  // long enough to move the text's storage
  };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "extract a to /target",
                                 "OnExtract a ok", "read b", "extract b to /target",
                                 "OnExtract b ok", "read end 10", "close"));
}

// An unselected file fires no file event even when its skip fails, but the error is still
// reported. The run then closes the archive without reading the header of "b", although that is
// the file that was asked for.
TEST_F(RarRunTest, FailingSkipEndsTheRun) {
  rar_->FilesToExtract().Add("b");
  Script({.files = {{.name = "a", .process_code = ERAR_EREAD}, {.name = "b"}}});
  EXPECT_FALSE(rar_->Extract());
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "read a", "skip a to /target", "OnError 18", "close"));
}

TEST_F(RarRunTest, FailedFileEndsTheRunUnlessItCouldNotBeCreatedOrIsDamaged) {
  struct Case {
    int code;
    bool goes_on;
  };
  // Only a file that cannot be created and one with damaged data let the run go on. The other
  // codes, the bare 21 included, end it after the error.
  const Case cases[] = {{ERAR_ECREATE, true}, {ERAR_BAD_DATA, true}, {ERAR_EWRITE, false},
                        {ERAR_ECLOSE, false}, {ERAR_EOPEN, false},   {21, false}};
  for (const Case& c : cases) {
    unrar_double::Reset();
    Script({.files = {{.name = "a", .process_code = c.code}, {.name = "b"}}});
    // The result is false in every case: where the run goes on, the later success of "b" does not
    // make up for the failure of "a".
    EXPECT_FALSE(rar_->Extract()) << c.code;
    // These entries are common to all cases. OnExtract reports the failed file first and OnError
    // gives its code afterwards.
    std::vector<std::string> expected = {"open disk1.rar",     "read a",
                                         "OnExtracting a",     "extract a to /target",
                                         "OnExtract a failed", "OnError " + std::to_string(c.code)};
    if (c.goes_on) {
      for (const char* entry :
           {"read b", "OnExtracting b", "extract b to /target", "OnExtract b ok", "read end 10"})
        expected.push_back(entry);
    }
    expected.push_back("close");
    EXPECT_EQ(Log(), expected) << c.code;
  }
}

TEST_F(RarRunTest, HeaderReadEndingTheRunIsReportedUnlessTheArchiveEnds) {
  struct Case {
    int end_code;
    int first_file_code;
    bool result;
  };
  // The result depends on the files alone. A damaged header after two good files is reported but
  // still gives true, while a normal end after a failed first file gives false.
  const Case cases[] = {
      {ERAR_BAD_DATA, ERAR_SUCCESS, true},       {ERAR_BAD_DATA, ERAR_ECREATE, false},
      {ERAR_EREAD, ERAR_SUCCESS, true},          {ERAR_EOPEN, ERAR_SUCCESS, true},
      {ERAR_UNKNOWN_FORMAT, ERAR_SUCCESS, true}, {ERAR_END_ARCHIVE, ERAR_ECREATE, false},
  };
  for (const Case& c : cases) {
    unrar_double::Reset();
    Script({.files = {{.name = "a", .process_code = c.first_file_code}, {.name = "b"}},
            .end_code = c.end_code});
    EXPECT_EQ(rar_->Extract(), c.result) << c.end_code << "/" << c.first_file_code;
    std::vector<std::string> expected = {"OnExtract b ok",
                                         "read end " + std::to_string(c.end_code)};
    // Reaching the end of the archive is the expected way out of the loop, so that code alone is
    // not reported as an error.
    if (c.end_code != ERAR_END_ARCHIVE) expected.push_back("OnError " + std::to_string(c.end_code));
    expected.push_back("close");
    // Must come before the next check, which steps back from the end of the log by this many
    // entries and would leave the vector if the log were shorter.
    ASSERT_GE(Log().size(), expected.size());
    // Only the tail is compared, because the entries before it differ with the first file's code.
    EXPECT_EQ(std::vector(Log().end() - expected.size(), Log().end()), expected)
        << c.end_code << "/" << c.first_file_code;
  }
}
