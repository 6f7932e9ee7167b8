// The real RAR 1.5 and RAR 2.0 archives through the library's public interface: every file to
// its CRC32, the compressed comments, and a volume set whose files are split across parts.
#include <gtest/gtest.h>

#include "ArchiveRun.h"
#include "OldFixtures.h"
#include "Rar4Blocks.h"

namespace {

using old_methods_test::OldFixture;
using rar4_test::Fixture;

class OldFixtureTest : public testing::TestWithParam<OldFixture> {};

TEST_P(OldFixtureTest, EveryFileDecodesToItsCrc) {
  const OldFixture& fixture = GetParam();
  const std::string path = Fixture(fixture.archive);
  REQUIRE_FIXTURE(path);
  const auto run = rar4_test::RunArchive(path);
  ASSERT_EQ(run.openResult, 0);
  EXPECT_EQ(run.endResult, 10) << "the walk ends at the end of the archive";
  EXPECT_EQ(run.comment, fixture.comment);
  if (!fixture.comment.empty()) {
    EXPECT_EQ(run.commentState, 1u);
  }
  std::size_t found = 0;
  for (const auto& file : run.files) {
    const auto expected = fixture.files.find(file.name);
    if (expected == fixture.files.end()) continue;
    ++found;
    EXPECT_EQ(file.result, 0) << file.name;
    EXPECT_EQ(file.dataCrc, expected->second) << file.name;
  }
  EXPECT_EQ(found, fixture.files.size());
}

INSTANTIATE_TEST_SUITE_P(Real, OldFixtureTest, testing::ValuesIn(old_methods_test::OldFixtures()),
                         [](const testing::TestParamInfo<OldFixture>& info) {
                           return old_methods_test::FixtureName(info.param);
                         });

TEST(OldFixtureVersions, UnpackVersion26DecodesAs20) {
  // 26 only marks files over 2 GB; no real archive has one, so RAR 2.0 entries are relabelled.
  const std::string path = Fixture("rar20_files.rar");
  REQUIRE_FIXTURE(path);
  std::vector<std::uint8_t> archive = rar4_test::ReadFile(path);
  old_methods_test::EditFileHeaders(archive, [](std::uint8_t* header) { header[24] = 26; });
  const rar4_test::TemporaryFolder folder;
  const auto run = rar4_test::RunArchive(folder.Write("v26.rar", archive));
  std::size_t decoded = 0;
  for (const auto& file : run.files) {
    EXPECT_EQ(file.result, 0) << file.name;
    if (file.name == "exe/test.exe") {
      EXPECT_EQ(file.dataCrc, 0xcfb109c8u);
      ++decoded;
    }
  }
  EXPECT_EQ(decoded, 1u);
}

}  // namespace
