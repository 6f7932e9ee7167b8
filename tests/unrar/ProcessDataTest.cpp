// The process-data callback: every block written, in order, never empty; -1 cancels.
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

// Runs archives with the data callback switched on and compares what it was given with what was
// packed: over several volumes, with a cancel, and in test mode. RunOptions sets the operation and
// the cancel point, and RunArchive gathers the code of each file, the block sizes and the joined
// data.
TEST(ProcessDataTest, SeesEveryBlockInOrderAcrossVolumes) {
  TempDir dir;
  mkrar::Options options;
  options.volumeSize = 300'000;
  const auto volumes = Write(dir / "a.part1.rar",
                             {PatternItem("a.bin", 2'500'000), FileItem("b.txt", "bee")}, options);
  RunOptions run_options;
  run_options.dataCallback = true;
  const ArchiveRun run = RunArchive(volumes.front(), dir / "out", run_options);
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, 0);
  EXPECT_GT(run.blocks.size(), 2u);
  for (const std::size_t size : run.blocks) EXPECT_GT(size, 0u);
  // The data of both files is joined without a break, so "bee" must follow the last byte of a.bin.
  EXPECT_EQ(run.data, PatternData(2'500'000) + "bee");
}

TEST(ProcessDataTest, CancelStopsTheFileAndLeavesNothing) {
  TempDir dir;
  Write(dir / "a.rar", {PatternItem("a.bin", 3'000'000), FileItem("b.txt", "bee")});
  RunOptions run_options;
  run_options.dataCallback = true;
  run_options.cancelAfterBlocks = 1;
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out", run_options);
  // A cancel fails the file, not the archive: the second header is still read.
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, ERAR_EWRITE);
  EXPECT_EQ(run.files[1].code, ERAR_EWRITE);  // the callback keeps refusing
  // Not even the part of a.bin written before the cancel may remain.
  EXPECT_TRUE(ListTree(dir / "out").empty());
}

TEST(ProcessDataTest, TestModeChecksWithoutWriting) {
  TempDir dir;
  mkrar::Item bad = FileItem("bad.txt", "data");
  // The data is intact; only the recorded checksum is wrong.
  bad.crcOverride = 1;
  Write(dir / "a.rar", {FileItem("good.txt", "data"), bad});
  RunOptions run_options;
  run_options.operation = RAR_TEST;
  run_options.dataCallback = true;
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out", run_options);
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, 0);
  EXPECT_EQ(run.files[1].code, ERAR_BAD_DATA);
  // Blocks reach the callback before the checksum is judged, so the bad file's "data" is here too.
  EXPECT_EQ(run.data, "datadata");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace unrar_test
