// Damaged compressed data ends with a CRC/data error or a read error, quickly and without
// harm (the sanitized run checks the "without harm"); hostile archives fail cleanly or read.
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveRun.h"
#include "BitWriter.h"
#include "FixtureRepacking.h"

namespace {

using rar4_test::Fixture;
using rar4_test::RunArchive;

constexpr int kBadData = 12;
constexpr int kReadError = 18;

// The first file of the damaged archive must fail with 12 or 18.
void ExpectFirstFileFails(const std::vector<std::uint8_t>& archive, const std::string& what) {
  const rar4_test::TemporaryFolder folder;
  const auto run = RunArchive(folder.Write("damaged.rar", archive));
  ASSERT_EQ(run.openResult, 0) << what;
  ASSERT_FALSE(run.files.empty()) << what;
  EXPECT_TRUE(run.files[0].result == kBadData || run.files[0].result == kReadError)
      << what << ": result " << run.files[0].result;
}

class DamagedData : public testing::TestWithParam<const char*> {};

TEST_P(DamagedData, FlippedBytesTruncationAndACorruptTableFailCleanly) {
  const std::string path = Fixture(GetParam());
  REQUIRE_FIXTURE(path);
  const std::vector<std::uint8_t> original = rar4_test::ReadFile(path);
  rar4_test::FirstEntry entry;
  ASSERT_TRUE(rar4_test::FindFirstEntry(original, entry));
  ASSERT_GT(entry.dataSize, 16u);

  for (const double where : {0.0, 0.1, 0.37, 0.5, 0.75, 0.9}) {
    std::vector<std::uint8_t> damaged = original;
    const std::size_t at = entry.data + static_cast<std::size_t>(where * (entry.dataSize - 8));
    // Three bytes with different masks: damage a filter's program could survive only as a
    // program that is no standard filter (reported as unsupported), if its check byte held.
    const std::uint8_t masks[] = {0x5A, 0x3C, 0x81};
    for (std::size_t i = 0; i < 3; ++i) damaged[at + i] ^= masks[i];
    ExpectFirstFileFails(damaged, "flipped at " + std::to_string(at));
  }

  std::vector<std::uint8_t> truncated(
      original.begin(),
      original.begin() + static_cast<std::ptrdiff_t>(entry.data + entry.dataSize / 2));
  ExpectFirstFileFails(truncated, "truncated");

  // An LZ block whose pre-code gives all twenty symbols length 1.
  rar4_test::BitWriter table;
  table.Put(0, 2);
  for (int i = 0; i < 20; ++i) table.Put(1, 4);
  std::vector<std::uint8_t> corruptTable = original;
  std::copy(table.Bytes().begin(), table.Bytes().end(),
            corruptTable.begin() + static_cast<std::ptrdiff_t>(entry.data));
  ExpectFirstFileFails(corruptTable, "corrupt table");
}

INSTANTIATE_TEST_SUITE_P(Rar4, DamagedData,
                         testing::Values("rar4_multi_lzss_blocks.rar", "rar4_compress_best.rar",
                                         "rar4_compressed.rar", "rar4_solid.rar"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           return name.substr(5, name.size() - 9);
                         });

TEST(HostileArchives, EveryOneFailsCleanlyOrReads) {
  const std::string folder = Fixture("hostile");
  REQUIRE_FIXTURE(folder);
  int archives = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    const auto run = RunArchive(file.path().string());
    ++archives;
    for (const auto& tested : run.files) {
      EXPECT_GE(tested.result, 0) << file.path();
      EXPECT_LE(tested.result, 20) << file.path();
    }
    if (run.openResult == 0) {
      EXPECT_TRUE(run.endResult >= 10 && run.endResult <= 20) << file.path();
    }
  }
  EXPECT_GT(archives, 0);
}

}  // namespace
