// A file split over volumes decodes as one stream, stored or compressed.
#include <gtest/gtest.h>

#include "ArchiveRun.h"
#include "FixtureRepacking.h"

namespace {

using rar4_test::Fixture;
using rar4_test::RunArchive;

// Both sets must give the same two files, so one list of expected values serves both namings.
TEST(Rar4Volumes, StoredFileSplitOverVolumesInBothNamings) {
  for (const char* first : {"rar4_vols.part1.rar", "rar4_oldvols.rar"}) {
    const std::string path = Fixture(first);
    REQUIRE_FIXTURE(path);
    const auto run = RunArchive(path);
    ASSERT_EQ(run.files.size(), 2u) << first;
    EXPECT_EQ(run.files[0].result, 0) << first;
    EXPECT_EQ(run.files[0].dataCrc, 0x509ad74cu) << first;
    EXPECT_EQ(run.files[0].dataSize, 205000u) << first;
    EXPECT_EQ(run.files[1].dataCrc, 0xd08a1f86u) << first;
    EXPECT_EQ(run.volumeChanges, 2) << first;
  }
}

TEST(Rar4Volumes, CompressedFileSplitOverFiftyVolumesDecodesAsUnsplit) {
  const std::string path = Fixture("rar4_multi_lzss_blocks.rar");
  REQUIRE_FIXTURE(path);
  const auto whole = RunArchive(path);
  ASSERT_EQ(whole.files.size(), 1u);
  // The unsplit run is the reference for the split one, so it must succeed before its size and CRC
  // mean anything.
  ASSERT_EQ(whole.files[0].result, 0);

  const rar4_test::TemporaryFolder folder;
  const std::string first =
      rar4_test::SplitFirstEntry(rar4_test::ReadFile(path), folder.Path(), "split", 50);
  // An empty path means that no first file header was found and no volume was written.
  ASSERT_FALSE(first.empty());
  const auto split = RunArchive(first);
  ASSERT_EQ(split.openResult, 0);
  ASSERT_EQ(split.files.size(), 1u);
  EXPECT_EQ(split.files[0].result, 0);
  EXPECT_EQ(split.files[0].dataSize, whole.files[0].dataSize);
  EXPECT_EQ(split.files[0].dataCrc, whole.files[0].dataCrc);
  // Fifty volumes have 49 boundaries, so this shows that the decoder really went through the whole
  // set.
  EXPECT_EQ(split.volumeChanges, 49);
}

}  // namespace
