// The sample release's committed archive holds exactly the files it is made from
// (tools/mkrar/sample), over disk1.rar, disk1.r00 and disk1.r01.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestSupport.h"

namespace unrar_test {
namespace {

// Extracts the committed archive and compares it with the source folder, first the list of names
// and then the contents of each file. The comment, the order of the volumes and the start script's
// execute permission are checked as well.
TEST(SampleArchiveTest, HoldsTheSampleTreeInThreeOldStyleVolumes) {
  TempDir dir;
  const fs::path source = SAMPLE_SOURCE_DIR;
  const ArchiveRun run = RunArchive(fs::path(SAMPLE_ARCHIVE_DIR) / "disk1.rar", dir / "out");
  ASSERT_EQ(run.openResult, 0);
  EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);
  EXPECT_EQ(run.comment, "Brivanth Demo Release 1.0");
  // Two changes for three volumes, since disk1.rar is opened directly.
  ASSERT_EQ(run.volumes.size(), 2u);
  EXPECT_EQ(fs::path(run.volumes[0].name).filename(), "disk1.r00");
  EXPECT_EQ(fs::path(run.volumes[1].name).filename(), "disk1.r01");
  for (const auto& file : run.files) EXPECT_EQ(file.code, 0) << file.name;

  // Stops here on a missing or extra name, before files are read that may not exist.
  ASSERT_EQ(ListTree(dir / "out"), ListTree(source)) << "regenerate with the sample_archive target";
  for (const auto& name : ListTree(source)) {
    // Folders have no contents to read, and their names were compared above.
    if (fs::is_directory(source / name)) continue;
    EXPECT_EQ(ReadFile(dir / "out" / name), ReadFile(source / name)) << name;
  }
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out/program/brivanth.sh").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
}

}  // namespace
}  // namespace unrar_test
