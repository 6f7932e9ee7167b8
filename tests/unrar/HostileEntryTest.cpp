// Names and links that try to reach outside the destination.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

// Runs each test in both formats. The destination lies one level down, in "box/dest", so that a
// step out of it lands in "box", where `Around` can see it. The archive is written beside "box"
// and stays out of that listing.
class HostileEntryTest : public testing::TestWithParam<mkrar::Format> {
 protected:
  // `dir` is declared last but is already built here, because members are initialised before the
  // constructor body runs.
  HostileEntryTest() { fs::create_directories(dest()); }
  fs::path dest() const { return dir / "box/dest"; }
  // Everything in the folder around the destination, which nothing may touch.
  std::vector<std::string> Around() const { return ListTree(dir / "box"); }
  ArchiveRun Extract(const std::vector<mkrar::Item>& items) {
    mkrar::Options options;
    options.format = GetParam();
    Write(dir / "hostile.rar", items, options);
    return RunArchive(dir / "hostile.rar", dest());
  }
  TempDir dir;
};

TEST_P(HostileEntryTest, RefusesNamesThatClimbOutOrAreAbsolute) {
  // Covers both separators, rooted names, and "a/../../x", which looks harmless at first but steps
  // in once and out twice.
  const std::vector<std::string> names = {"../x", "..\\x", "/abs", "a/../../x", "\\abs2"};
  std::vector<mkrar::Item> items;
  for (const auto& name : names) items.push_back(FileItem(name, "pwned"));
  // Comes last to show that refused entries do not end the run.
  items.push_back(FileItem("fine.txt", "ok"));
  const ArchiveRun run = Extract(items);
  ASSERT_EQ(run.files.size(), names.size() + 1);
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(run.files[i].code, ERAR_ECREATE) << run.files[i].name;
  }
  EXPECT_EQ(run.files.back().code, 0);
  EXPECT_EQ(Around(), (std::vector<std::string>{"dest", "dest/fine.txt"}));
  // A rooted name would land outside the temporary folder, where `Around` cannot see it.
  EXPECT_FALSE(fs::exists("/abs"));
}

TEST_P(HostileEntryTest, NeverWritesThroughALinkToTheParent) {
  // If the link were made, the second entry would be written as "box/pwned.txt".
  const ArchiveRun run = Extract({LinkItem("up", ".."), FileItem("up/pwned.txt", "pwned")});
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, ERAR_ECREATE);
  // With the link refused, "up" is an ordinary folder inside.
  EXPECT_EQ(Around(), (std::vector<std::string>{"dest", "dest/up", "dest/up/pwned.txt"}));
  EXPECT_FALSE(fs::is_symlink(dest() / "up"));
}

TEST_P(HostileEntryTest, RefusesLinksThatPointOutside) {
  // From "deep", one ".." is the destination and two are "box", so "../../x" is refused and
  // "../fine.txt" is not. The good link comes before its target, which therefore need not exist
  // when the link is made.
  const ArchiveRun run = Extract({LinkItem("passwd", "/etc/passwd"), LinkItem("deep/up", "../../x"),
                                  LinkItem("deep/ok", "../fine.txt"), FileItem("fine.txt", "ok")});
  ASSERT_EQ(run.files.size(), 4u);
  EXPECT_EQ(run.files[0].code, ERAR_ECREATE);
  EXPECT_EQ(run.files[1].code, ERAR_ECREATE);
  EXPECT_EQ(run.files[2].code, 0);
  EXPECT_EQ(fs::read_symlink(dest() / "deep/ok"), "../fine.txt");
  EXPECT_EQ(ReadFile(dest() / "deep/ok"), "ok");
  // Looks at the link itself: `exists` would follow it and tell nothing about whether it was made.
  EXPECT_EQ(fs::symlink_status(dest() / "passwd").type(), fs::file_type::not_found);
}

TEST_P(HostileEntryTest, DoesNotFollowALinkAlreadyInTheDestination) {
  fs::create_directories(dir / "box/outside");
  // The text is relative to the link's own folder, so it leads to "box/outside".
  fs::create_directory_symlink("../outside", dest() / "evil");
  const ArchiveRun run =
      Extract({FileItem("evil/x.txt", "pwned"), FileItem("evil", "replaces link")});
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, ERAR_ECREATE);
  EXPECT_TRUE(fs::is_empty(dir / "box/outside"));
  // An entry named like the link replaces the link itself, not what it points at.
  EXPECT_EQ(run.files[1].code, 0);
  EXPECT_FALSE(fs::is_symlink(dest() / "evil"));
  EXPECT_EQ(ReadFile(dest() / "evil"), "replaces link");
}

INSTANTIATE_TEST_SUITE_P(Formats, HostileEntryTest,
                         testing::Values(mkrar::Format::Rar4, mkrar::Format::Rar5),
                         [](const auto& info) {
                           return info.param == mkrar::Format::Rar4 ? "Rar4" : "Rar5";
                         });

// A hard link's target is counted from the destination, not from the link's folder: "b/hard.txt"
// names "a/original.txt" without any "..".
TEST(HostileEntryTest, HardLinksOnlyToEntriesInside) {
  TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  Write(dir / "links.rar",
        {FileItem("a/original.txt", "shared"),
         LinkItem("b/hard.txt", "a/original.txt", mkrar::Item::Kind::HardLink),
         LinkItem("b/escape.txt", "../../etc/passwd", mkrar::Item::Kind::HardLink)},
        options);
  const ArchiveRun run = RunArchive(dir / "links.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 3u);
  EXPECT_EQ(run.files[1].code, 0);
  EXPECT_EQ(run.files[2].code, ERAR_ECREATE);
  struct stat original {
  }, hard{};
  ASSERT_EQ(::stat((dir / "out/a/original.txt").c_str(), &original), 0);
  ASSERT_EQ(::stat((dir / "out/b/hard.txt").c_str(), &hard), 0);
  // Equal inode numbers prove one file with two names; comparing contents would also accept a
  // copy.
  EXPECT_EQ(original.st_ino, hard.st_ino);
  EXPECT_FALSE(fs::exists(dir / "out/b/escape.txt"));
}

TEST(HostileEntryTest, FixtureSymlinkTraversalStaysInside) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  TempDir dir;
  fs::create_directories(dir / "box/dest");
  // Extracting below "box" makes an escape visible, as it would appear there as "pwned.txt".
  const ArchiveRun run = RunArchive(*fixtures / "rar5_symlink_traversal.rar", dir / "box/dest");
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, ERAR_ECREATE);
  EXPECT_EQ(ListTree(dir / "box"),
            (std::vector<std::string>{"dest", "dest/up", "dest/up/pwned.txt"}));
}

}  // namespace
}  // namespace unrar_test
