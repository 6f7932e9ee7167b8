// The component with the real libunrar.so on archives that mkrar writes for each test: a
// release in volumes, and the failures that a run goes on after or ends at.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "RARArc.h"
#include "RarWriter.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// Extracts archives written to disk with the real library, then checks both the events and the
// files that result. The fixture gives each test its own work folder and a component that notes
// its events as text; Write puts an archive into the release folder and must come before Extract,
// as it also sets the archive name. The items an archive is written from also provide, through
// ContentsOf, the bytes expected in the target folder. A derived fixture adds passwords and runs
// its tests once per layout, and the last test runs in a child process because it ends by exiting.
std::string FileNameOf(const RARHeaderData& header) {
  return std::string(header.FileName, strnlen(header.FileName, sizeof header.FileName));
}

// Binary mode keeps line ends such as "\r\n" as they are. A file that cannot be opened reads as an
// empty string, so comparing with non-empty contents also proves that the file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Asks the item itself for its bytes, which also works for an item that was given only a size.
std::string ContentsOf(const mkrar::Item& item) {
  std::string data(item.DataSize(), '\0');
  item.ReadData(0, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
  return data;
}

mkrar::Item File(std::string name, std::string data) {
  mkrar::Item item;
  item.name = std::move(name);
  item.data = std::move(data);
  return item;
}

class WrittenArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test processes that run at the same time apart; the
    // removal below clears what an earlier process with the same id may have left.
    work_ = fs::temp_directory_path() /
            ("rar-written-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(work_);
    fs::create_directories(work_ / "release");
    fs::create_directories(target());
    rar_ = new TRAR(&form_);
    // A fatal failure in SetUp keeps the test's body from running, so the tests can take a loaded
    // library for granted.
    ASSERT_TRUE(rar_->LoadedDLL()) << "libunrar.so should be found through the run path";
    rar_->SetTargetDir(target().string());
    rar_->OnError = [this](vcl::TObject*, int error) {
      events_.push_back("error " + std::to_string(error));
    };
    rar_->OnExtracting = [this](vcl::TObject*, RARHeaderData file) {
      // Only the last part of the archive's path is kept, so that expectations do not depend on
      // the temporary folder. It names the volume the file was found in.
      events_.push_back("extracting " + FileNameOf(file) + " in " +
                        fs::path(file.ArcName).filename().string());
    };
    rar_->OnExtract = [this](vcl::TObject*, RARHeaderData file, bool result) {
      events_.push_back("extracted " + FileNameOf(file) + (result ? " ok" : " failed"));
    };
  }
  void TearDown() override { fs::remove_all(work_); }

  fs::path target() const { return work_ / "target"; }

  // Writes the archive into the release folder and makes it the component's archive.
  void Write(const std::string& first_volume, const std::vector<mkrar::Item>& items,
             const mkrar::Options& options = {}) {
    const fs::path path = work_ / "release" / first_volume;
    mkrar::WriteArchive(path.string(), items, options);
    rar_->SetArchiveName(path.string());
  }

  fs::path work_;
  vcl::TComponent form_{nullptr};
  // Owned by form_, which deletes it; that is why TearDown does not.
  TRAR* rar_ = nullptr;
  std::vector<std::string> events_;
};

TEST_F(WrittenArchiveTest, ExtractsAReleaseInVolumesFollowingEachVolume) {
  struct Case {
    mkrar::Format format;
    mkrar::Naming naming;
    const char* first;
    std::vector<std::string> next_volumes;
  };
  const Case cases[] = {
      {mkrar::Format::Rar4, mkrar::Naming::Old, "disk1.rar", {"disk1.r00", "disk1.r01"}},
      {mkrar::Format::Rar5,
       mkrar::Naming::New,
       "disk1.part1.rar",
       {"disk1.part2.rar", "disk1.part3.rar"}},
  };
  mkrar::Item big;
  big.name = "data/game.dat";
  // At 100'000 bytes a volume, 250'000 bytes reach into a third one: the first volume and the two
  // names in next_volumes.
  big.size = 250'000;
  const std::vector<mkrar::Item> items = {File("readme.txt", "Read me first.\r\n"), big,
                                          File("data/setup.cfg", "level=1\n")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // Takes away the files of the previous case, which have the same names and contents and would
    // hide a failed extraction. The target folder goes too, so the run has to make it again.
    fs::remove_all(target());
    events_.clear();
    mkrar::Options options;
    options.format = c.format;
    options.naming = c.naming;
    options.volumeSize = 100'000;
    Write(c.first, items, options);
    std::vector<std::string> volumes;
    std::vector<int> file_totals;
    // This handler and the next capture locals of this pass, so they must be set anew before each
    // Extract.
    rar_->OnVolumeChange = [&](vcl::TObject*, char* name, int mode) {
      // The library also uses this callback to ask for a volume it cannot find; only the notify
      // mode reports one it goes on with. Returning 1 lets the run continue.
      if (mode == RAR_VOL_NOTIFY) volumes.push_back(fs::path(name).filename().string());
      return 1;
    };
    rar_->OnProcessData = [&](vcl::TObject*, unsigned char*, int size, int position) {
      // The position counts the current block too, so it equals the block's size only at the start
      // of a file. The 16 bytes of readme.txt arrive as size 16, position 16: an entry is added
      // and then set to 16. Later blocks overwrite the last entry, which ends as the file's total.
      if (position == size) file_totals.push_back(0);  // the first block of a file
      file_totals.back() = position;
      return 1;
    };

    EXPECT_TRUE(rar_->Extract());
    const std::string last = c.next_volumes.back();
    // game.dat is announced in the volume where it begins, though it ends in the last one, where
    // setup.cfg then follows.
    EXPECT_THAT(
        events_,
        ElementsAre("extracting readme.txt in " + std::string(c.first), "extracted readme.txt ok",
                    "extracting data/game.dat in " + std::string(c.first),
                    "extracted data/game.dat ok", "extracting data/setup.cfg in " + last,
                    "extracted data/setup.cfg ok"));
    EXPECT_EQ(volumes, c.next_volumes);
    // The middle total is the whole file, so the position does not start again at a volume change.
    EXPECT_THAT(file_totals, ElementsAre(16, 250'000, 8));
    for (const mkrar::Item& item : items)
      EXPECT_EQ(ReadFile(target() / item.name), ContentsOf(item)) << item.name;
  }
}

TEST_F(WrittenArchiveTest, DamagedFileIsReportedAndTheRunGoesOn) {
  mkrar::Item damaged = File("b.txt", "bravo");
  // The data is sound but is stored with a checksum that does not match it, which the library
  // reports as code 12.
  damaged.crcOverride = 0x12345678;
  Write("disk1.rar", {File("a.txt", "alpha"), damaged, File("c.txt", "charlie")});
  // One failed file makes the result false even though the files after it succeed.
  EXPECT_FALSE(rar_->Extract());
  EXPECT_THAT(events_,
              ElementsAre("extracting a.txt in disk1.rar", "extracted a.txt ok",
                          "extracting b.txt in disk1.rar", "extracted b.txt failed", "error 12",
                          "extracting c.txt in disk1.rar", "extracted c.txt ok"));
  EXPECT_FALSE(fs::exists(target() / "b.txt"));
  EXPECT_EQ(ReadFile(target() / "c.txt"), "charlie");
}

TEST_F(WrittenArchiveTest, FileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  // A plain file now holds the name that docs/manual.txt needs for its folder. The temporary
  // stream closes at the end of the statement, so the text is on disk before the run.
  std::ofstream(target() / "docs") << "a file where the archive wants a folder";
  Write("disk1.rar", {File("docs/manual.txt", "manual"), File("run.sh", "echo hi\n")});
  EXPECT_FALSE(rar_->Extract());
  EXPECT_THAT(events_, ElementsAre("extracting docs/manual.txt in disk1.rar",
                                   "extracted docs/manual.txt failed", "error 16",
                                   "extracting run.sh in disk1.rar", "extracted run.sh ok"));
  EXPECT_EQ(ReadFile(target() / "docs"), "a file where the archive wants a folder");
  EXPECT_EQ(ReadFile(target() / "run.sh"), "echo hi\n");
}

TEST_F(WrittenArchiveTest, StopEndsTheRunBeforeTheNextFileIsWritten) {
  Write("disk1.rar", {File("a.txt", "alpha"), File("b.txt", "bravo")});
  // Replaces the fixture's handler and raises the flag as soon as a.txt is finished.
  rar_->OnExtract = [this](vcl::TObject*, RARHeaderData, bool) { rar_->SetStop(true); };
  EXPECT_TRUE(rar_->Extract());
  // The flag is down again after the run, and a run that was stopped still counts as a success.
  EXPECT_FALSE(rar_->Stop());
  EXPECT_EQ(ReadFile(target() / "a.txt"), "alpha");
  EXPECT_FALSE(fs::exists(target() / "b.txt"));
}

TEST_F(WrittenArchiveTest, ArchiveWithoutFilesFiresNoEventAndSucceeds) {
  Write("disk1.rar", {}, {.comment = "Nothing here yet."});
  std::string comment;
  // Assigning to a std::string copies the text, so the check below does not depend on how long the
  // buffer lives.
  rar_->OnComment = [&](vcl::TObject*, TComment value) { comment = value.CmtBuf; };
  EXPECT_TRUE(rar_->Extract());
  EXPECT_TRUE(events_.empty());
  EXPECT_EQ(comment, "Nothing here yet.");
  EXPECT_TRUE(fs::is_empty(target()));
}

// Encrypted releases in three volumes on the real library: the headers' password before the
// first name, a wrong answer asked again, and three wrong answers or Cancel ending the run
// with nothing written. The handler answers as the installer does: from its list when asked
// first or after a refusal, else the run's answer stands.
struct EncryptedLayout {
  const char* name;
  mkrar::Format format;
  bool encrypt_headers;
};

class EncryptedReleaseTest : public WrittenArchiveTest,
                             public ::testing::WithParamInterface<EncryptedLayout> {
 protected:
  void WriteRelease(std::vector<std::string> answers) {
    mkrar::Options options;
    options.format = GetParam().format;
    options.password = "right";
    options.encryptHeaders = GetParam().encrypt_headers;
    options.kdfCount = 6;
    // At 9'000 bytes a volume, the 20'000 bytes of game.dat spread the release over three volumes.
    options.volumeSize = 9'000;
    mkrar::Item big;
    big.name = "data/game.dat";
    big.size = 20'000;
    items_ = {File("readme.txt", "Read me first.\r\n"), big};
    Write("disk1.part1.rar", items_, options);
    answers_ = std::move(answers);
    // A test may call this several times; each call replaces the archive and starts its own list
    // of answers.
    next_ = 0;
    rar_->OnReqPassword = [this](vcl::TObject*, RARHeaderData file, std::string& password) {
      const std::string name = FileNameOf(file);
      // Noted before the early return below, so requests that are met by the carried answer are
      // listed too.
      requests_.push_back(
          (name.empty() ? "headers of " + fs::path(file.ArcName).filename().string() : name) +
          " from '" + password + "' wrong " + std::to_string(rar_->WrongPasswords()));
      // A password that has not been refused stands, and no answer is used up. With the list
      // {"right"}, the first request starts from '' and takes "right"; later ones start from
      // 'right' with 0 wrong and return here.
      if (!password.empty() && rar_->WrongPasswords() == 0) return;
      // An exhausted list gives an empty answer, which acts as Cancel.
      password = next_ < answers_.size() ? answers_[next_++] : "";
    };
  }

  // What the first request is for: the headers, before any name, or the first file.
  std::string First() const {
    return GetParam().encrypt_headers ? "headers of disk1.part1.rar" : "readme.txt";
  }

  std::vector<mkrar::Item> items_;
  std::vector<std::string> requests_;

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

TEST_P(EncryptedReleaseTest, TheRightAnswerIsAskedOnceAndInstallsEveryFile) {
  WriteRelease({"right"});
  EXPECT_TRUE(rar_->Extract());
  ASSERT_FALSE(requests_.empty());
  EXPECT_EQ(requests_[0], First() + " from '' wrong 0");
  // How many requests follow is left open; each of them must start from the accepted answer with
  // nothing refused.
  for (std::size_t i = 1; i < requests_.size(); ++i)
    EXPECT_THAT(requests_[i], ::testing::EndsWith(" from 'right' wrong 0")) << "no box again";
  for (const mkrar::Item& item : items_)
    EXPECT_EQ(ReadFile(target() / item.name), ContentsOf(item)) << item.name;
  EXPECT_THAT(events_, ::testing::Not(::testing::Contains(::testing::StartsWith("error"))));
}

TEST_P(EncryptedReleaseTest, AWrongAnswerIsAskedAgainAndTheSecondInstalls) {
  WriteRelease({"rihgt", "right"});
  EXPECT_TRUE(rar_->Extract());
  // Fatal, because the next two lines index the first two requests.
  ASSERT_GE(requests_.size(), 2u);
  EXPECT_EQ(requests_[0], First() + " from '' wrong 0");
  EXPECT_EQ(requests_[1], First() + " from 'rihgt' wrong 1");
  for (const mkrar::Item& item : items_)
    EXPECT_EQ(ReadFile(target() / item.name), ContentsOf(item)) << item.name;
}

TEST_P(EncryptedReleaseTest, ThreeWrongAnswersOrCancelEndWithNothingWritten) {
  struct Ending {
    std::vector<std::string> answers;
    // The expected texts show the carried password: each request starts from the answer refused
    // before it, so "three" never appears, as no fourth request follows.
    std::vector<std::string> requests;
    int code;
  };
  const Ending endings[] = {
      {{"one", "two", "three"},
       {First() + " from '' wrong 0", First() + " from 'one' wrong 1",
        First() + " from 'two' wrong 2"},
       ERAR_BAD_PASSWORD},
      {{}, {First() + " from '' wrong 0"}, ERAR_MISSING_PASSWORD},  // Cancel
      {{"one"},
       {First() + " from '' wrong 0", First() + " from 'one' wrong 1"},
       ERAR_BAD_PASSWORD},  // Cancel at the second request
  };
  for (const Ending& ending : endings) {
    // The endings have 3, 1 and 2 requests, so the number is enough to tell which one failed.
    SCOPED_TRACE(ending.requests.size());
    events_.clear();
    requests_.clear();
    WriteRelease(ending.answers);
    // A header read that fails leaves the result true: no file failed.
    EXPECT_EQ(rar_->Extract(), GetParam().encrypt_headers);
    EXPECT_EQ(requests_, ending.requests);
    // Only the last event is compared: encrypted files bring extraction events before the error,
    // while encrypted headers end the run before any file.
    EXPECT_EQ(events_.back(), "error " + std::to_string(ending.code));
    EXPECT_TRUE(fs::is_empty(target())) << "nothing of the file, not even a part";
  }
}

// The layout's name becomes part of the test's name, so each must be unique and made of characters
// that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EncryptedReleaseTest,
    ::testing::Values(EncryptedLayout{"Rar4Headers", mkrar::Format::Rar4, true},
                      EncryptedLayout{"Rar5Headers", mkrar::Format::Rar5, true},
                      EncryptedLayout{"Rar5Files", mkrar::Format::Rar5, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The way out destroys the component, and with it frees the library, from a handler in the
// middle of a run, and never returns there: threads the library started for that run must
// not be left running code that was unloaded.
TEST_F(WrittenArchiveTest, ReleasedInTheMiddleOfARunTheLibraryLeavesNothingRunningWithoutIt) {
  std::vector<mkrar::Item> items;
  // A hundred files leave plenty of work ahead when the component is deleted at the second one.
  for (int i = 0; i < 100; ++i) items.push_back(File(std::to_string(i), "data"));
  Write("disk1.rar", items);
  // The block runs in a child process, so the deletion and the exit there leave this process's
  // component and folder to TearDown.
  EXPECT_EXIT(
      {
        int extracted = 0;
        rar_->OnExtract = [&](vcl::TObject*, RARHeaderData, bool) {
          // From the second file on, files are made ahead on a thread of the library's own.
          if (++extracted < 2) return;
          // This also destroys OnExtract, the very handler that is running, so nothing after this
          // line may use its captures or the component.
          delete rar_;
          // Gives a thread that was left behind time to run into the unloaded code; the crash
          // would then spoil the expected exit code.
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          // _exit does not flush the standard streams, so that is done first.
          std::fflush(nullptr);
          // Ends the process without unwinding: returning would lead back into the deleted
          // component and the freed library.
          _exit(0);
        };
        rar_->Extract();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
