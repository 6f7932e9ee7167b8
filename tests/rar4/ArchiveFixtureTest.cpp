// The fixtures' RAR 4 archives, extracted (tested) through libunrar with our decoder.
#include <gtest/gtest.h>

#include <map>

#include "ArchiveRun.h"
#include "FixtureRepacking.h"

namespace {

using rar4_test::Fixture;
using rar4_test::RunArchive;

// Every file must decode with its header's CRC, and the named ones with the CRC the fixtures'
// README gives.
void ExpectAllFilesDecode(const std::string& name,
                          const std::map<std::string, std::uint32_t>& knownCrcs) {
  // Runs the whole archive with the default filter, so no file is skipped. The fatal checks and
  // the fixture skip return from this helper, not from the calling test, which goes on to its next
  // call.
  const std::string path = Fixture(name);
  REQUIRE_FIXTURE(path);
  const rar4_test::ArchiveRun run = RunArchive(path);
  ASSERT_EQ(run.openResult, 0) << name;
  // 10 is ERAR_END_ARCHIVE: the walk reached the end of the headers instead of stopping at a
  // broken one.
  EXPECT_EQ(run.endResult, 10) << name;
  std::size_t found = 0;
  for (const rar4_test::TestedFile& file : run.files) {
    EXPECT_EQ(file.result, 0) << name << ": " << file.name;
    // An entry that delivers no data, such as a folder, leaves dataCrc at 0 and is not held to its
    // header; a name in knownCrcs is still compared below.
    if (file.dataSize != 0) {
      EXPECT_EQ(file.dataCrc, file.headerCrc) << name << ": " << file.name;
    }
    if (const auto known = knownCrcs.find(file.name); known != knownCrcs.end()) {
      EXPECT_EQ(file.dataCrc, known->second) << name << ": " << file.name;
      ++found;
    }
  }
  // Catches an expected name that the archive lacks, which the loop alone would pass over: two
  // names with one present give 1 against 2.
  EXPECT_EQ(found, knownCrcs.size()) << name;
}

TEST(Rar4Fixtures, CompressedArchivesExtractWithTheirCrcs) {
  ExpectAllFilesDecode("rar4_compressed.rar", {{"LibarchiveAddingTest.html", 0x5e05a663},
                                               {"testdir/test.txt", 0xbec8a242},
                                               {"testdir/LibarchiveAddingTest.html", 0x5e05a663}});
  ExpectAllFilesDecode("rar4_compress_best.rar",
                       {{"LibarchiveAddingTest.html", 0x5e05a663},
                        {"testdir/LibarchiveAddingTest.html", 0x5e05a663}});
  ExpectAllFilesDecode("rar4_unicode.rar",
                       {{"表だよ/漢字長いファイル名long-filename-in-漢字.txt", 0x426f9ddc},
                        {"abcdefghijklmnopqrsテスト.txt", 0x15b6d005}});
  // 0 is the CRC32 of no bytes at all, the value the tally keeps when no data arrives.
  ExpectAllFilesDecode("rar4_comment.rar", {{"file1.txt", 0}, {"file2.txt", 0}});
}

TEST(Rar4Fixtures, StoredFilesAndThePlainFilesOfAnArchiveWithEncryptedOnes) {
  ExpectAllFilesDecode("rar4_stored.rar",
                       {{"test.txt", 0xbec8a242}, {"testdir/test.txt", 0xbec8a242}});
  const std::string path = Fixture("rar4_encrypted.rar");
  REQUIRE_FIXTURE(path);
  // The two entries the filter leaves out are skipped, so their data is not asked for. The tested
  // ones must stand at indices 0 and 2, since a skipped entry keeps dataCrc 0 and would not match.
  const auto run =
      RunArchive(path, [](const std::string& name) { return name == "a.txt" || name == "c.txt"; });
  ASSERT_EQ(run.files.size(), 4u);
  EXPECT_EQ(run.files[0].result, 0);
  EXPECT_EQ(run.files[0].dataCrc, 0xee5a6e55u);
  EXPECT_EQ(run.files[2].result, 0);
  EXPECT_EQ(run.files[2].dataCrc, 0x949a3d35u);
}

TEST(Rar4Fixtures, LargeFileWithManyLzBlocksAndAFourMegabyteDictionary) {
  ExpectAllFilesDecode("rar4_multi_lzss_blocks.rar", {{"multi_lzss_blocks_test.txt", 0x6ba21570}});
}

TEST(Rar4Fixtures, SolidArchiveCarriesTablesAndFiltersFromFileToFile) {
  ExpectAllFilesDecode("rar4_solid.rar", {{"stest1.txt", 0xc5b7e6a2}, {"stest2.txt", 0xc5b7e6a2}});
}

TEST(Rar4Fixtures, SkippingEarlierFilesOfASolidArchiveKeepsLaterOnesRight) {
  const std::string path = Fixture("rar4_solid.rar");
  REQUIRE_FIXTURE(path);
  const auto run = RunArchive(path, [](const std::string& name) { return name == "stest2.txt"; });
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_FALSE(run.files[0].tested);
  EXPECT_EQ(run.files[0].result, 0);
  EXPECT_EQ(run.files[0].dataSize, 0u) << "a skipped file reports no data";
  EXPECT_EQ(run.files[1].result, 0);
  EXPECT_EQ(run.files[1].dataCrc, 0xc5b7e6a2u);
}

TEST(Rar4Fixtures, PpmdStreamThatTurnsIntoLz) {
#ifdef RAR4_TESTS_SANITIZED
  // Returns from the test, so the large archive is not opened in this build.
  GTEST_SKIP() << "241 MB of output: left to the unsanitized run";
#endif
  ExpectAllFilesDecode("rar4_ppmd_lzss_conversion.rar",
                       {{"ppmd_lzss_conversion_test.txt", 0xf72b4477}});
}

TEST(Rar4Fixtures, TheUnpackVersionChoosesTheAlgorithm) {
  // 29 and 36 are RAR 2.9's; 15, 20 and 26 are the older algorithms, which read this data as
  // something else and fail its check; versions no algorithm has are refused with "unknown
  // format", never guessed.
  const std::string path = Fixture("rar4_compressed.rar");
  REQUIRE_FIXTURE(path);
  const std::vector<std::uint8_t> original = rar4_test::ReadFile(path);
  for (const std::uint8_t version : {13, 15, 20, 26, 27, 36}) {
    // Starts from the untouched bytes in each round, so one version's change does not carry into
    // the next.
    std::vector<std::uint8_t> archive = original;
    ASSERT_TRUE(rar4_test::SetFirstEntryUnpackVersion(archive, version));
    // Must outlive the run below, because its destructor deletes the archive.
    const rar4_test::TemporaryFolder folder;
    const auto run = RunArchive(folder.Write("version.rar", archive));
    ASSERT_FALSE(run.files.empty());
    if (version == 36) {
      EXPECT_EQ(run.files[0].result, 0);
      EXPECT_EQ(run.files[0].dataCrc, 0x5e05a663u);
    } else if (version == 13 || version == 27) {
      // 14 is ERAR_UNKNOWN_FORMAT. The refusal comes before any decoding, hence the check for no
      // data.
      EXPECT_EQ(run.files[0].result, 14) << "version " << int{version};
      EXPECT_EQ(run.files[0].dataSize, 0u) << "version " << int{version};
    } else {
      // 12 is ERAR_BAD_DATA. The data size is left open here, as a wrong algorithm may put out
      // bytes before the check fails.
      EXPECT_EQ(run.files[0].result, 12) << "version " << int{version};
    }
    // RunArchive stops on a header code, not on a file's result, so the other five entries are
    // still listed.
    EXPECT_EQ(run.files.size(), 6u) << "the archive reads on after the failed file";
  }
}

TEST(Rar4Fixtures, OpenReturnsTheCompressedArchiveComment) {
  const std::string path = Fixture("rar4_comment.rar");
  REQUIRE_FIXTURE(path);
  const auto run = RunArchive(path);
  EXPECT_EQ(run.openResult, 0);
  // 1 means the comment was read completely.
  EXPECT_EQ(run.commentState, 1u);
  EXPECT_EQ(run.comment, "RARcomment\n");

  // The comment is 11 bytes long and the buffer offers 5, so the state becomes 20, ERAR_SMALL_BUF,
  // while the open itself still succeeds. The filter is spelled out because the buffer size comes
  // after it in the parameter list.
  const auto small = RunArchive(
      path, [](const std::string&) { return true; }, 5);
  EXPECT_EQ(small.openResult, 0);
  EXPECT_EQ(small.commentState, 20u);
  EXPECT_LE(small.comment.size(), 5u);
}

}  // namespace
