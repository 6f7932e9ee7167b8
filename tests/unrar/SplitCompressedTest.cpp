// Compressed data split across volumes: the decoders must see one stream over the volume
// boundaries. The packed data comes from the shared fixtures, re-stored by mkrar in volumes.
#include <gtest/gtest.h>

#include <bit>

#include "ArchiveBuilder.h"
#include "PackedEntry.h"

namespace unrar_test {
namespace {

// Takes packed data out of a fixture, stores it again over at least three volumes between two
// small files, and extracts the result. Each SplitCase names the fixture, the entry to take and
// the format to write, so the packed data goes back into an archive of its own format.
struct SplitCase {
  const char* fixture;
  const char* entry;
  mkrar::Format format;
};

class SplitCompressedTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCompressedTest, DecodesAcrossVolumeBoundaries) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  TempDir dir;
  mkrar::Item item;
  item.name = "packed.bin";
  item.packed = PackedEntry(*fixtures / GetParam().fixture, GetParam().entry);
  // PackedEntry only records its failures and still returns, so the test has to stop here if it
  // found no data.
  ASSERT_FALSE(item.packed->bytes.empty());
  mkrar::Options options;
  options.format = GetParam().format;
  // For 3,000 packed bytes this gives 1,120, and as two such volumes hold at most 2,240, a third
  // is needed.
  options.volumeSize = item.packed->bytes.size() / 3 + 120;
  const auto volumes =
      Write(dir / "split.part1.rar",
            {FileItem("before.txt", "b"), item, FileItem("after.txt", "a")}, options);
  ASSERT_GE(volumes.size(), 3u);
  const ArchiveRun run = RunArchive(volumes.front(), dir / "out");
  ASSERT_EQ(run.files.size(), 3u);
  for (const auto& file : run.files) EXPECT_EQ(file.code, 0) << file.name;
  const std::string data = ReadFile(dir / "out/packed.bin");
  EXPECT_EQ(data.size(), item.packed->unpackedSize);
  // Size and checksum come from the fixture's own header, so no unpacked copy is needed to compare
  // with.
  EXPECT_EQ(Crc32(data), item.packed->crc);
  // Shows that reading goes on at the right place after the split entry.
  EXPECT_EQ(ReadFile(dir / "out/after.txt"), "a");
}

// The test names come from the format alone, so a second case of one format would need another
// naming rule.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SplitCompressedTest,
    testing::Values(SplitCase{"rar4_compressed.rar", "LibarchiveAddingTest.html",
                              mkrar::Format::Rar4},
                    SplitCase{"rar5_compressed.rar", "test1.bin", mkrar::Format::Rar5}),
    [](const auto& info) { return info.param.format == mkrar::Format::Rar4 ? "Rar4" : "Rar5"; });

}  // namespace
}  // namespace unrar_test
