// Installing a release again over an older one: every file of the archive replaces the file
// of its name, whatever that one held, and ends as a fresh extraction would leave it.
#include <gtest/gtest.h>

#include <map>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

struct Installed {
  std::string contents;
  fs::perms mode;
  bool operator==(const Installed&) const = default;
};

std::map<std::string, Installed> RegularFiles(const fs::path& root) {
  std::map<std::string, Installed> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    files[entry.path().lexically_relative(root).generic_string()] = {
        ReadFile(entry.path()), entry.status().permissions() & fs::perms::mask};
  }
  return files;
}

// Extracts `archive` into an empty folder, puts an older file under each of its names in a
// second folder (longer and shorter by turns, with other contents and other permissions),
// extracts it there too, and expects the same files in both.
void ExpectReinstallReplacesEveryFile(const fs::path& archive, const fs::path& work) {
  const ArchiveRun fresh = RunArchive(archive, work / "fresh");
  ASSERT_EQ(fresh.openResult, 0);
  const auto expected = RegularFiles(work / "fresh");
  ASSERT_FALSE(expected.empty());

  bool longer = true;
  for (const auto& [name, file] : expected) {
    const fs::path older = work / "again" / name;
    fs::create_directories(older.parent_path());
    WriteFile(older, longer ? file.contents + std::string(3000, 'o') + "older release"
                            : file.contents.substr(0, file.contents.size() / 2) + "old");
    fs::permissions(older, longer ? fs::perms::owner_read : fs::perms::owner_all);
    longer = !longer;
  }
  const ArchiveRun again = RunArchive(archive, work / "again");
  for (const FileResult& file : again.files) EXPECT_EQ(file.code, 0) << file.name;
  EXPECT_EQ(RegularFiles(work / "again"), expected);
}

class ReinstallTest : public testing::TestWithParam<mkrar::Format> {
 protected:
  TempDir dir;
};

TEST_P(ReinstallTest, StoredFilesReplaceOlderOnes) {
  mkrar::Options options;
  options.format = GetParam();
  mkrar::Item tool = FileItem("bin/tool.sh", "#!/bin/sh\necho new\n");
  tool.mode = 0755;
  mkrar::Item notes = FileItem("notes.txt", "new notes");
  notes.mode = 0600;
  Write(dir / "a.rar", {tool, notes, PatternItem("data/big.bin", 70'000), FileItem("empty", "")},
        options);
  ExpectReinstallReplacesEveryFile(dir / "a.rar", dir.path());
}

INSTANTIATE_TEST_SUITE_P(Formats, ReinstallTest,
                         testing::Values(mkrar::Format::Rar4, mkrar::Format::Rar5),
                         [](const auto& info) {
                           return info.param == mkrar::Format::Rar4 ? "Rar4" : "Rar5";
                         });

TEST(ReinstallCompressedTest, CompressedFilesReplaceOlderOnes) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  for (const char* name : {"rar4_compressed.rar", "rar5_compressed.rar"}) {
    SCOPED_TRACE(name);
    TempDir work;
    ExpectReinstallReplacesEveryFile(*fixtures / name, work.path());
  }
}

}  // namespace
}  // namespace unrar_test
