// What an extracted entry keeps besides its data, and the open record's comment.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

// Builds small archives in both RAR formats and checks what reaches the disk or the caller besides
// plain file data: modes, times, names, comments, flags and the choice of destination. Each test
// runs once per format, taking it from the parameter through Options(), and writes its archive
// into its own temporary folder. Tests that need one operation for all entries go through
// RunArchive; those that vary the operation, destination or current folder between entries call
// the RAR functions directly, in the order open, read header, process, close.
class MetadataTest : public testing::TestWithParam<mkrar::Format> {
 protected:
  // Returns a fresh value each time, so a test can add settings such as a comment. The result has
  // to be handed to Write, or the archive is not tied to the format under test.
  mkrar::Options Options() const {
    mkrar::Options options;
    options.format = GetParam();
    return options;
  }
  // GoogleTest creates a new fixture object for each test, so the repeated name a.rar never meets
  // an archive from another test.
  TempDir dir;
};

TEST_P(MetadataTest, RestoresPlainPermissionsAndTimeButNoSetIdBits) {
  mkrar::Item tool = FileItem("bin/tool", "#!/bin/sh\n");
  // The leading 4 is the set-user-ID bit, which must be dropped, while 0751 must survive.
  tool.mode = 04751;
  tool.mtime = 1'234'567'890;
  mkrar::Item folder = FolderItem("locked");
  // The owner may not write to this folder, yet the next entry goes inside it. Applying the mode
  // as soon as the folder is made would make that file fail for an ordinary user.
  folder.mode = 0500;
  Write(dir / "a.rar", {tool, folder, FileItem("locked/inside.txt", "still writable")}, Options());
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 3u);
  for (const auto& file : run.files) EXPECT_EQ(file.code, 0) << file.name;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out/bin/tool").c_str(), &st), 0);
  // The mask 07777 keeps the set-ID and sticky bits in view; 0777 would hide the very bit this
  // test is about.
  EXPECT_EQ(st.st_mode & 07777, 0751u);
  EXPECT_EQ(st.st_mtime, 1'234'567'890);
  EXPECT_EQ(ReadFile(dir / "out/locked/inside.txt"), "still writable");
}

TEST_P(MetadataTest, SkipWritesNothingAndDestNameIsTakenAsGiven) {
  Write(dir / "a.rar", {FileItem("dir/one.txt", "1"), FileItem("two.txt", "2")}, Options());
  std::string name = (dir / "a.rar").string();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  ASSERT_NE(handle, nullptr);
  RARHeaderData header{};
  ASSERT_EQ(RARReadHeader(handle, &header), 0);
  EXPECT_EQ(RARProcessFile(handle, RAR_SKIP, nullptr, nullptr), 0);
  ASSERT_EQ(RARReadHeader(handle, &header), 0);
  // A full path given as the destination name replaces the entry's own name, so two.txt ends up as
  // renamed.txt.
  std::string target = (dir / "renamed.txt").string();
  EXPECT_EQ(RARProcessFile(handle, RAR_EXTRACT, nullptr, target.data()), 0);
  EXPECT_EQ(RARReadHeader(handle, &header), ERAR_END_ARCHIVE);
  RARCloseArchive(handle);
  EXPECT_EQ(ReadFile(dir / "renamed.txt"), "2");
  // Skipping dir/one.txt must not create its parent folder either.
  EXPECT_FALSE(fs::exists(dir / "dir"));
}

TEST_P(MetadataTest, NullDestinationIsTheCurrentFolderAtEachFile) {
  Write(dir / "a.rar", {FileItem("one.txt", "1"), FileItem("two.txt", "2")}, Options());
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");
  // The current folder belongs to the whole process, so it is put back before the test ends. From
  // the first change on, the checks are EXPECT and not ASSERT, since an early return would leave
  // later tests in the wrong folder.
  const fs::path saved = fs::current_path();
  std::string name = (dir / "a.rar").string();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  ASSERT_NE(handle, nullptr);
  RARHeaderData header{};
  fs::current_path(dir / "first");
  EXPECT_EQ(RARReadHeader(handle, &header), 0);
  EXPECT_EQ(RARProcessFile(handle, RAR_EXTRACT, nullptr, nullptr), 0);
  // The archive stays open across the change, so a destination fixed when it was opened would put
  // two.txt into the first folder.
  fs::current_path(dir / "second");  // as a handler may do between two files
  EXPECT_EQ(RARReadHeader(handle, &header), 0);
  EXPECT_EQ(RARProcessFile(handle, RAR_EXTRACT, nullptr, nullptr), 0);
  RARCloseArchive(handle);
  fs::current_path(saved);
  EXPECT_EQ(ListTree(dir / "first"), std::vector<std::string>{"one.txt"});
  EXPECT_EQ(ListTree(dir / "second"), std::vector<std::string>{"two.txt"});
}

TEST_P(MetadataTest, CommentIsReadWholeOrCutToTheBuffer) {
  mkrar::Options options = Options();
  options.comment = "Release notes: read me first.";
  Write(dir / "a.rar", {FileItem("a.txt", "a")}, options);
  const ArchiveRun whole = RunArchive(dir / "a.rar", "", {RAR_SKIP});
  EXPECT_EQ(whole.commentState, 1u);
  EXPECT_EQ(whole.comment, options.comment);
  // The last argument is the size of the comment buffer. Of the 29 characters only seven fit in 8
  // bytes beside the NUL.
  const ArchiveRun cut = RunArchive(dir / "a.rar", "", {RAR_SKIP}, 8);
  EXPECT_EQ(cut.commentState, unsigned{ERAR_SMALL_BUF});
  EXPECT_EQ(cut.comment, "Release");  // seven bytes and the terminating NUL
  // A comment that was cut short must not keep the entries from being read.
  EXPECT_EQ(cut.files.size(), 1u);
}

TEST_P(MetadataTest, EncryptedEntriesAreFlaggedAndRefused) {
  mkrar::Item secret = FileItem("secret.txt", "not really encrypted");
  secret.markEncrypted = true;
  Write(dir / "a.rar", {secret, FileItem("plain.txt", "p")}, Options());
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_TRUE(run.files[0].flags & RHDF_ENCRYPTED);
  // RAR 4's mark without a salt is no AES entry; RAR 5's record needs the password not set.
  const bool rar4 = Options().format == mkrar::Format::Rar4;
  EXPECT_EQ(run.files[0].code, rar4 ? ERAR_UNKNOWN_FORMAT : ERAR_MISSING_PASSWORD);
  // The refusal concerns one entry only; the reader has to get past its data and extract the next.
  EXPECT_EQ(run.files[1].code, 0);
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"plain.txt"});
}

TEST_P(MetadataTest, UnicodeNamesDoNotDependOnTheCallersLocale) {
  // The same UTF-8 bytes must come back in the reported name and in the path on disk, for the
  // folder as well as the file.
  const std::string name = "caf\xC3\xA9/\xE8\xA1\xA8.txt";
  Write(dir / "a.rar", {FileItem(name, "u")}, Options());
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");  // the test runs in the "C" locale
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].name, name);
  EXPECT_EQ(ReadFile(dir / "out" / name), "u");
}

INSTANTIATE_TEST_SUITE_P(Formats, MetadataTest,
                         testing::Values(mkrar::Format::Rar4, mkrar::Format::Rar5),
                         [](const auto& info) {
                           // Whatever is not Rar4 is named Rar5, so a third format needs a case
                           // here to keep the test names unique.
                           return info.param == mkrar::Format::Rar4 ? "Rar4" : "Rar5";
                         });

}  // namespace
}  // namespace unrar_test
