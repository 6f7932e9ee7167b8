// The component against the real libunrar.so, found through the run path as the installer
// finds it beside itself: the files it writes and the events it fires for real archives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "RARArc.h"

namespace fs = std::filesystem;
using ::testing::ElementsAre;

namespace {

// The events are compared by bare file name, so that they do not depend on where the fixtures or
// temporary folders lie.
std::string Basename(const char* path) { return fs::path(path).filename().string(); }

// The field need not end in a zero when a name fills it, hence the bounded search.
std::string FileNameOf(const RARHeaderData& header) {
  return std::string(header.FileName, strnlen(header.FileName, sizeof header.FileName));
}

// Binary mode keeps the bytes as they are, which the comparisons by content and checksum need.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned long Crc32(const std::string& data) {
  return crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
}

// Gives each test its own empty target folder and a component whose events are collected as text
// in events_. There is no log of library calls here: the tests judge by the events and by the
// files on disk.
class RealLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    target_ = fs::temp_directory_path() /
              ("rar-real-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that broke off may have left files under the same name, and these could pass for
    // freshly extracted ones.
    fs::remove_all(target_);
    fs::create_directories(target_);
    rar_ = new TRAR(&form_);
    ASSERT_TRUE(rar_->LoadedDLL()) << "libunrar.so should be found through the run path";
    rar_->SetTargetDir(target_.string());
    rar_->OnError = [this](vcl::TObject*, int error) {
      events_.push_back("error " + std::to_string(error));
    };
    rar_->OnExtracting = [this](vcl::TObject*, RARHeaderData file) {
      events_.push_back("extracting " + FileNameOf(file) + " in " + Basename(file.ArcName));
    };
    rar_->OnExtract = [this](vcl::TObject*, RARHeaderData file, bool result) {
      events_.push_back("extracted " + FileNameOf(file) + (result ? " ok" : " failed"));
    };
  }
  void TearDown() override { fs::remove_all(target_); }

  // The fixture's path, or empty (and the test skipped) where the fixtures are absent.
  static fs::path Fixture(const std::string& name) {
    // An empty path is the sign for an absent fixture, which REQUIRE_FIXTURE turns into a skipped
    // test.
    const fs::path path = fs::path(INSTALL_FIXTURES_DIR) / "rar" / name;
    return fs::exists(path) ? path : fs::path();
  }

  fs::path target_;
  vcl::TComponent form_{nullptr};
  TRAR* rar_ = nullptr;
  std::vector<std::string> events_;
};

// Declares `var` as the fixture's path, or skips the test where the fixtures are absent.
#define REQUIRE_FIXTURE(var, name)    \
  const fs::path var = Fixture(name); \
  if (var.empty())                    \
  GTEST_SKIP() << "fixture " << (name) << " is absent from " << INSTALL_FIXTURES_DIR << "/rar"

TEST_F(RealLibraryTest, ExtractsAStoredFileWithItsEvents) {
  REQUIRE_FIXTURE(archive, "rar5_stored.rar");
  rar_->SetArchiveName(archive.string());
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(events_, ElementsAre("extracting helloworld.txt in rar5_stored.rar",
                                   "extracted helloworld.txt ok"));
  EXPECT_EQ(ReadFile(target_ / "helloworld.txt"), "hello libarchive test suite!\n");
}

TEST_F(RealLibraryTest, FollowsAVolumeSetWithVolumeChangesAndDataProgress) {
  for (const char* first : {"rar4_vols.part1.rar", "rar5_vols.part1.rar"}) {
    SCOPED_TRACE(first);
    // The skip returns from the whole test, so if the first set is absent the second is not tried
    // either.
    REQUIRE_FIXTURE(archive, first);
    // The component and its events_ are shared by both rounds, so the first set's events have to
    // go.
    events_.clear();
    std::vector<std::string> volumes;
    std::vector<int> file_totals;
    // Returning 1 tells the library to go on. The mode is kept in the text, so
    // "rar4_vols.part2.rar 1" stands for the notice that this volume is being opened.
    rar_->OnVolumeChange = [&](vcl::TObject*, char* name, int mode) {
      volumes.push_back(Basename(name) + " " + std::to_string(mode));
      return 1;
    };
    rar_->OnProcessData = [&](vcl::TObject*, unsigned char*, int size, int position) {
      // The position counts the bytes of the current file including this block, so it equals the
      // block's size only at the first one. Blocks of 100 and 50 bytes arrive with positions 100
      // and 150: the first starts a new entry, the second only updates it.
      if (position == size) file_totals.push_back(0);  // the first block of a file
      file_totals.back() = position;
      return 1;
    };
    rar_->SetArchiveName(archive.string());
    EXPECT_TRUE(rar_->Extract());

    // The first four characters are "rar4" or "rar5", from which the names of the other volumes
    // are built.
    const std::string set = std::string(first).substr(0, 4);
    EXPECT_THAT(events_, ElementsAre("extracting vols/bigfile.txt in " + set + "_vols.part1.rar",
                                     "extracted vols/bigfile.txt ok",
                                     "extracting vols/smallfile.txt in " + set + "_vols.part3.rar",
                                     "extracted vols/smallfile.txt ok"));
    // Only these two notices are required, in any order; further entries would not fail the test.
    EXPECT_THAT(volumes,
                ::testing::IsSupersetOf({set + "_vols.part2.rar 1", set + "_vols.part3.rar 1"}));
    // The last position seen for each file is its full size, even where its data runs over several
    // volumes.
    EXPECT_THAT(file_totals, ElementsAre(205000, 2050));
    EXPECT_EQ(Crc32(ReadFile(target_ / "vols/bigfile.txt")), 0x509ad74cu);
    EXPECT_EQ(Crc32(ReadFile(target_ / "vols/smallfile.txt")), 0xd08a1f86u);
  }
}

TEST_F(RealLibraryTest, ExtractsOnlyTheSelectedFileIgnoringCase) {
  REQUIRE_FIXTURE(archive, "rar4_vols.part1.rar");
  // The selection names the file with its folder and in capitals, while the archive stores it in
  // small letters.
  rar_->FilesToExtract().Add("VOLS/SMALLFILE.TXT");
  rar_->SetArchiveName(archive.string());
  EXPECT_TRUE(rar_->Extract());
  // The selected file begins in the third volume, so the run has to follow the set past the large
  // file, which is skipped without an event or a file.
  EXPECT_THAT(events_, ElementsAre("extracting vols/smallfile.txt in rar4_vols.part3.rar",
                                   "extracted vols/smallfile.txt ok"));
  EXPECT_FALSE(fs::exists(target_ / "vols/bigfile.txt"));
  EXPECT_EQ(Crc32(ReadFile(target_ / "vols/smallfile.txt")), 0xd08a1f86u);
}

TEST_F(RealLibraryTest, ReportsTheArchiveCommentBeforeTheFiles) {
  REQUIRE_FIXTURE(archive, "rar4_comment.rar");
  rar_->OnComment = [this](vcl::TObject*, TComment comment) {
    // The length is bounded by CmtSize and also ends at a zero byte, so it makes no difference
    // whether the size counts a terminator.
    events_.push_back("comment " +
                      std::string(comment.CmtBuf, strnlen(comment.CmtBuf, comment.CmtSize)));
  };
  rar_->SetArchiveName(archive.string());
  EXPECT_TRUE(rar_->Extract());
  ASSERT_FALSE(events_.empty());
  // The first place in events_ shows that the comment came before any file event.
  EXPECT_EQ(events_.front(), "comment RARcomment\n");
  EXPECT_TRUE(fs::exists(target_ / "file1.txt"));
  EXPECT_TRUE(fs::exists(target_ / "file2.txt"));
}

// b.txt is encrypted with "password" and d.txt with "password2"; the answer is always the
// first, so d.txt fails as damaged data, costs only itself, and leaves no file.
TEST_F(RealLibraryTest, AsksForAPasswordWhereTheLibraryFlagsAFileAsEncrypted) {
  REQUIRE_FIXTURE(archive, "rar4_encrypted.rar");
  std::vector<std::string> requests;
  // The text on entry is recorded before the answer replaces it, which shows what the run carried
  // over from the previous request.
  rar_->OnReqPassword = [&](vcl::TObject*, RARHeaderData file, std::string& password) {
    requests.push_back(FileNameOf(file) + " from '" + password + "'");
    password = "password";
  };
  rar_->SetArchiveName(archive.string());
  // The failure of d.txt alone makes the result false, although the other three files were
  // extracted.
  EXPECT_FALSE(rar_->Extract());
  // Only the two encrypted files ask. The second request starts from the first answer, not from an
  // empty text.
  EXPECT_THAT(requests, ElementsAre("b.txt from ''", "d.txt from 'password'"));
  EXPECT_THAT(events_, ElementsAre("extracting a.txt in rar4_encrypted.rar", "extracted a.txt ok",
                                   "extracting b.txt in rar4_encrypted.rar", "extracted b.txt ok",
                                   "extracting c.txt in rar4_encrypted.rar", "extracted c.txt ok",
                                   "extracting d.txt in rar4_encrypted.rar",
                                   "extracted d.txt failed", "error 12"));
  EXPECT_EQ(ReadFile(target_ / "a.txt"), "This is from a.txt");
  EXPECT_EQ(Crc32(ReadFile(target_ / "b.txt")), 0xa9fa1485u);
  EXPECT_EQ(Crc32(ReadFile(target_ / "c.txt")), 0x949a3d35u);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(target_)) left.push_back(entry.path().filename());
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::sort(left.begin(), left.end());
  EXPECT_THAT(left, ElementsAre("a.txt", "b.txt", "c.txt")) << "nothing of d.txt, not even a part";
}

TEST_F(RealLibraryTest, ArchiveThatCannotBeOpenedIsReportedWithTheLibrarysCode) {
  const fs::path not_rar = target_ / "notes.rar";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the library opens the file.
  std::ofstream(not_rar) << "These are plain notes, not an archive.\r\n";
  const std::pair<fs::path, int> cases[] = {{not_rar, ERAR_BAD_ARCHIVE},
                                            {target_ / "missing.rar", ERAR_EOPEN}};
  for (const auto& [archive, code] : cases) {
    events_.clear();
    rar_->SetArchiveName(archive.string());
    EXPECT_FALSE(rar_->Extract()) << archive;
    // The error is the only event: a file that is no archive and a file that is missing differ
    // just in their code.
    EXPECT_THAT(events_, ElementsAre("error " + std::to_string(code))) << archive;
  }
}

TEST_F(RealLibraryTest, OneComponentRunsOnAfterAnotherHasReleasedTheLibrary) {
  REQUIRE_FIXTURE(archive, "rar5_stored.rar");
  // Both components belong to the same form and have the library loaded at the same time.
  auto* other = new TRAR(&form_);
  EXPECT_TRUE(other->LoadedDLL());
  // Deleting one component gives up its own hold on the library. The functions that rar_ uses must
  // stay valid, which the extraction below proves.
  delete other;
  rar_->SetArchiveName(archive.string());
  EXPECT_TRUE(rar_->Extract());
  EXPECT_EQ(ReadFile(target_ / "helloworld.txt"), "hello libarchive test suite!\n");
}

}  // namespace
