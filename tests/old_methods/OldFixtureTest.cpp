// The real RAR 1.5 and RAR 2.0 archives through the library's public interface: every file to
// its CRC32, the compressed comments, and a volume set whose files are split across parts.
#include <gtest/gtest.h>

#include <map>

#include "ArchiveRun.h"

namespace {

using rar4_test::Fixture;
using rar4_test::RunArchive;

struct FixtureCase {
  const char* archive;
  std::map<std::string, std::uint32_t> files;  // name → CRC32; other entries are folders
  const char* comment = "";
};

class OldFixture : public testing::TestWithParam<FixtureCase> {};

TEST_P(OldFixture, EveryFileDecodesToItsCrc) {
  const FixtureCase& fixture = GetParam();
  const std::string path = Fixture(fixture.archive);
  REQUIRE_FIXTURE(path);
  const auto run = RunArchive(path);
  ASSERT_EQ(run.openResult, 0);
  EXPECT_EQ(run.endResult, 10) << "the walk ends at the end of the archive";
  EXPECT_EQ(run.comment, fixture.comment);
  if (*fixture.comment != '\0') {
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

const std::map<std::string, std::uint32_t> kSampleFiles15{
    {"EXE/TEST.EXE", 0xcfb109c8}, {"JPG/TEST.JPG", 0x088814e3}, {"TECT.TXT", 0x9bd160fa}};
const std::map<std::string, std::uint32_t> kSampleFiles20{
    {"exe/test.exe", 0xcfb109c8}, {"jpg/test.jpg", 0x088814e3}, {"тест.txt", 0x9bd160fa}};

INSTANTIATE_TEST_SUITE_P(
    Real, OldFixture,
    testing::Values(FixtureCase{"rar15_files.rar", kSampleFiles15},
                    FixtureCase{"rar15_comment.rar",
                                {{"FILE1.TXT", 0xe27f07a9}, {"FILE2.TXT", 0x3c4306f7}},
                                "RARcomment -----"},
                    FixtureCase{"rar20_files.rar", kSampleFiles20},
                    FixtureCase{"rar20_vols.rar", kSampleFiles20},
                    FixtureCase{"rar20_comment.rar",
                                {{"FILE1.TXT", 0x7a197dba}, {"FILE2.TXT", 0x785fc3e3}},
                                "RARcomment"},
                    FixtureCase{"rar20_unix_owner.rar", {{"file.txt", 0x7e3265a8}}}),
    [](const testing::TestParamInfo<FixtureCase>& info) {
      std::string name = info.param.archive;
      return name.substr(0, name.size() - 4);
    });

}  // namespace
