// Damaged data: the checksum decides, the file under its final name is never touched.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

// Flips one byte at `offset` from the end of the file.
void FlipFromEnd(const fs::path& path, std::uintmax_t offset) {
  std::string bytes = ReadFile(path);
  // Offset 1 is the last byte, so the offset must lie between 1 and the file's size. XOR with 0x55
  // changes any byte: a stored 'v', 0x76, becomes '#', 0x23. A second call with the same offset
  // would restore it.
  bytes[bytes.size() - offset] ^= 0x55;
  WriteFile(path, bytes);
}

class DamageTest : public testing::TestWithParam<mkrar::Format> {
 protected:
  TempDir dir;
};

TEST_P(DamageTest, FlippedStoredByteGivesCrcErrorAndNoFile) {
  mkrar::Options options;
  options.format = GetParam();
  Write(dir / "a.rar", {FileItem("victim.txt", std::string(5000, 'v'))}, options);
  FlipFromEnd(dir / "a.rar", 100);  // inside the data, before the end block
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, ERAR_BAD_DATA);
  EXPECT_TRUE(ListTree(dir / "out").empty());
}

TEST_P(DamageTest, FailedExtractionLeavesExistingFileUntouched) {
  mkrar::Options options;
  options.format = GetParam();
  mkrar::Item bad = FileItem("keep.txt", "new contents");
  // The data is whole but the recorded CRC is not its own, so the mismatch shows only once all the
  // data has been read. The old file survives only if it is not replaced before that check.
  bad.crcOverride = 0x12345678;
  Write(dir / "a.rar", {bad}, options);
  fs::create_directories(dir / "out");
  WriteFile(dir / "out/keep.txt", "old contents");
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, ERAR_BAD_DATA);
  EXPECT_EQ(ReadFile(dir / "out/keep.txt"), "old contents");
  // The complete listing also shows that no partial or temporary file stays beside the old one.
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"keep.txt"});
}

TEST_P(DamageTest, DamagedHeaderIsReportedByTheHeaderRead) {
  mkrar::Options options;
  options.format = GetParam();
  Write(dir / "a.rar", {FileItem("one.txt", "1"), FileItem("two.txt", "2")}, options);
  std::string bytes = ReadFile(dir / "a.rar");
  // Searches from the end for the name in the second file's header. Changing one letter there
  // breaks the header's checksum, while the first file lies before it and is still extracted.
  const std::size_t at = bytes.rfind("two.txt");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'X';
  WriteFile(dir / "a.rar", bytes);
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, 0);
  // The second file never becomes an entry of the run, so its error arrives as the code that ended
  // the reading of headers.
  EXPECT_EQ(run.endCode, ERAR_BAD_DATA);
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"one.txt"});
}

TEST_P(DamageTest, TruncatedDataFailsWithoutOutput) {
  mkrar::Options options;
  options.format = GetParam();
  Write(dir / "a.rar", {PatternItem("cut.bin", 100'000)}, options);
  // The cut falls inside the packed data: the header before it stays whole, so the entry is still
  // listed and its own code carries the error.
  fs::resize_file(dir / "a.rar", 50'000);
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, ERAR_BAD_DATA);
  EXPECT_TRUE(ListTree(dir / "out").empty());
}

TEST_P(DamageTest, RandomDamageGivesCodesAndOnlyWholeFiles) {
  // Serves both to fill the archive and to judge what comes out of it.
  const std::map<std::string, std::string> contents = {{"a.txt", "alpha"},
                                                       {"docs/b.txt", std::string(3000, 'b')},
                                                       {"docs/c.bin", PatternData(70'000)}};
  std::vector<mkrar::Item> items{FolderItem("docs"), LinkItem("docs/link", "b.txt")};
  for (const auto& [name, data] : contents) items.push_back(FileItem(name, data));
  mkrar::Options options;
  options.format = GetParam();
  options.comment = "comment";
  Write(dir / "a.rar", items, options);
  const std::string original = ReadFile(dir / "a.rar");
  std::mt19937 random(GetParam() == mkrar::Format::Rar4 ? 4 : 5);  // fixed: a repeatable run
  for (int trial = 0; trial < 150; ++trial) {
    std::string bytes = original;
    // One, two or three changes in turn: trial 0 makes one, trial 2 three, trial 3 one again.
    for (int flips = 1 + trial % 3; flips > 0; --flips) {
      const std::size_t at =
          std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
      // The mask lies between 1 and 255, never 0, so each change really alters the byte it hits.
      bytes[at] = static_cast<char>(bytes[at] ^ (1 + random() % 255));
    }
    WriteFile(dir / "damaged.rar", bytes);
    const fs::path out = dir / ("out" + std::to_string(trial));
    const ArchiveRun run = RunArchive(dir / "damaged.rar", out);
    for (const auto& file : run.files) {
      // Damage may lead to success or to one of the library's own error codes, but not to a value
      // outside their range.
      EXPECT_TRUE(file.code == 0 || (file.code >= ERAR_END_ARCHIVE && file.code <= ERAR_SMALL_BUF))
          << "trial " << trial << ": " << file.code;
    }
    // Damage near the start can end the run before anything is written, and then there is no
    // folder to list.
    if (!fs::exists(out)) continue;
    for (const auto& name : ListTree(out)) {
      const fs::path path = out / name;
      // The map holds only the contents of regular files. Links are tested for first because
      // is_directory() follows them.
      if (fs::is_symlink(path) || fs::is_directory(path)) continue;
      const auto expected = contents.find(name);
      // A file may be absent after damage, but one that is there must have a name from the archive
      // and its complete contents.
      ASSERT_NE(expected, contents.end()) << "trial " << trial << " left " << name;
      EXPECT_EQ(ReadFile(path), expected->second) << "trial " << trial << ": " << name;
    }
    fs::remove_all(out);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, DamageTest,
                         testing::Values(mkrar::Format::Rar4, mkrar::Format::Rar5),
                         [](const auto& info) {
                           return info.param == mkrar::Format::Rar4 ? "Rar4" : "Rar5";
                         });

// Written with TEST, not TEST_P, so it runs once, outside the format parameter, and needs a folder
// of its own. Only the RAR5 format records BLAKE2sp hashes.
TEST(DamageTest, WrongBlake2spGivesCrcError) {
  TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  options.blake2sp = true;
  mkrar::Item good = FileItem("good.txt", "fine");
  mkrar::Item bad = FileItem("bad.txt", "right CRC, wrong hash");
  // The CRC stays right, so only the hash can refuse this file; the good file beside it shows that
  // a matching hash is accepted.
  bad.wrongBlake2sp = true;
  Write(dir / "a.rar", {good, bad}, options);
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, 0);
  EXPECT_EQ(run.files[1].code, ERAR_BAD_DATA);
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"good.txt"});
}

TEST(DamageTest, FlippedCompressedByteGivesCrcErrorAndNoFile) {
  const auto fixtures = FixturesDir();
  // The compressed archives come from outside the test, so the test is skipped, not failed, where
  // they are absent.
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  for (const char* name : {"rar4_compressed.rar", "rar5_compressed.rar"}) {
    TempDir dir;
    std::string bytes = ReadFile(*fixtures / name);
    // The first entry's packed data starts a little after its name.
    const std::size_t name_at = bytes.find(name[3] == '4' ? "LibarchiveAddingTest" : "test1.bin");
    ASSERT_NE(name_at, std::string::npos);
    bytes[name_at + 120] ^= 0x01;
    WriteFile(dir / "damaged.rar", bytes);
    const ArchiveRun run = RunArchive(dir / "damaged.rar", dir / "out");
    ASSERT_FALSE(run.files.empty()) << name;
    EXPECT_EQ(run.files[0].code, ERAR_BAD_DATA) << name;
    // Only the damaged first entry is checked; later entries of the same archive may or may not
    // have been extracted.
    EXPECT_FALSE(fs::exists(dir / "out" / run.files[0].name)) << name;
  }
}

TEST(DamageTest, NotAnArchiveAndMissingFile) {
  TempDir dir;
  WriteFile(dir / "text.rar", "This is not an archive at all.");
  // The two failures stay distinct: a file that opens but holds no archive gives ERAR_BAD_ARCHIVE,
  // and one that cannot be opened gives ERAR_EOPEN.
  EXPECT_EQ(RunArchive(dir / "text.rar", dir / "out").openResult, ERAR_BAD_ARCHIVE);
  EXPECT_EQ(RunArchive(dir / "missing.rar", dir / "out").openResult, ERAR_EOPEN);
}

}  // namespace
}  // namespace unrar_test
