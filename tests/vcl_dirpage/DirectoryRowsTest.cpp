/*
 * Tests ReadDirectoryRows, which turns a directory into the rows of a directory list without
 * needing any widget. The result holds the path from "/" down to the chosen directory, one level
 * deeper per row, then its sub-directories in sorted order, all at the same depth. The tests cover
 * sorting under several locales, normalising of the given path, and directories that have vanished
 * or cannot be read. Each builds its own temporary tree, apart from the one that looks at the real
 * root.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempTree.h"
#include "Unprivileged.h"
#include "vcl/DirectoryRows.h"

namespace fs = std::filesystem;
using vcl::ReadDirectoryRows;
using vcl::TDirectoryRows;

namespace {

// The path rows expected for an absolute directory: "/" then each folder down to it.
std::vector<std::string> PathNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::path& part : directory) names.push_back(part.string());
  return names;
}

// Keeps the order of the rows, so callers check the sorting as well as the names.
std::vector<std::string> SubdirectoryNames(const TDirectoryRows& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows.rows)
    if (!row.onPath) names.push_back(row.name);
  return names;
}

class DirectoryRowsTest : public ::testing::Test {
 protected:
  // Sorting may depend on the default locale, so it is fixed for each test and set back to the C
  // locale afterwards.
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }
  TempTree tree_;
};

TEST_F(DirectoryRowsTest, PathFromRootThenSortedSubdirectoriesOneLevelDeeper) {
  const fs::path base = tree_.MakeDirectories(
      {"base", "base/zeta", "base/Alpha", "base/beta", "base/Disk 10", "base/Disk 2",
       "base/\xC3\x89mile", "base/my folder", "base/.config", "base/Alpha/inner"});
  std::ofstream(base / "file.txt") << "not a directory";
  fs::create_directory_symlink(base / "Alpha", base / "link to alpha");
  fs::create_directory_symlink(base / "missing", base / "dangling");

  const TDirectoryRows rows = ReadDirectoryRows(base);

  const std::vector<std::string> path = PathNames(base);
  // Eight entries qualify: seven plain folders and the link to Alpha. Left out are .config,
  // file.txt, the dangling link, and "inner", which lies a level too deep.
  ASSERT_EQ(rows.rows.size(), path.size() + 8);
  for (std::size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(rows.rows[i].name, path[i]);
    EXPECT_EQ(rows.rows[i].depth, static_cast<int>(i));
    EXPECT_TRUE(rows.rows[i].onPath);
  }
  EXPECT_EQ(rows.rows.front().path, fs::path("/"));
  EXPECT_EQ(rows.chosen, base);
  EXPECT_EQ(rows.chosenRow, static_cast<int>(path.size()) - 1);
  EXPECT_EQ(rows.rows[rows.chosenRow].path, base);
  EXPECT_FALSE(rows.listingFailed);

  // Case and accents do not split the order, numbers go by value, dot names and files are
  // left out, a link to a directory is one.
  EXPECT_EQ(SubdirectoryNames(rows),
            (std::vector<std::string>{"Alpha", "beta", "Disk 2", "Disk 10", "\xC3\x89mile",
                                      "link to alpha", "my folder", "zeta"}));
  for (std::size_t i = path.size(); i < rows.rows.size(); ++i) {
    // Path rows take depths 0 to size - 1, so the sub-directories sit at exactly size, one below
    // the chosen directory.
    EXPECT_EQ(rows.rows[i].depth, static_cast<int>(path.size()));
    EXPECT_EQ(rows.rows[i].path, base / rows.rows[i].name);
  }
}

TEST_F(DirectoryRowsTest, OrderHoldsInTheCLocaleAndInOthers) {
  const fs::path base = tree_.MakeDirectories(
      {"base", "base/zeta", "base/Disk 10", "base/disk 2", "base/\xC3\x89mile", "base/Alpha"});
  // Plain byte order would put "Disk 10" before "disk 2" and the accented name after "zeta";
  // neither locale may fall back to that.
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
    SCOPED_TRACE(locale.name().toStdString());
    QLocale::setDefault(locale);
    EXPECT_EQ(SubdirectoryNames(ReadDirectoryRows(base)),
              (std::vector<std::string>{"Alpha", "disk 2", "Disk 10", "\xC3\x89mile", "zeta"}));
  }
}

TEST_F(DirectoryRowsTest, NamesEqualButForCaseKeepAFixedOrder) {
  // "b" and "B" tie once case is ignored. A second comparison must decide, or their order would
  // follow whatever the file system returns. The tree needs a file system that tells the two names
  // apart.
  const fs::path base = tree_.MakeDirectories({"base", "base/b", "base/B", "base/a"});
  EXPECT_EQ(SubdirectoryNames(ReadDirectoryRows(base)), (std::vector<std::string>{"a", "B", "b"}));
}

TEST_F(DirectoryRowsTest, ChosenDirectoryIsWrittenNormally) {
  const fs::path base = tree_.MakeDirectories({"base/sub"});
  fs::current_path(tree_.Root());
  // A relative path is resolved against the current directory, set just above, and an empty one
  // means that directory itself. A trailing slash and dot parts are removed, so
  // "base/./sub/../sub/" and "base/sub" name one directory, and ".." at the root stays at the
  // root.
  const struct {
    fs::path given;
    fs::path expected;
  } cases[] = {
      {"base/sub", tree_.Root() / "base/sub"},
      {tree_.Root() / "base/sub/", tree_.Root() / "base/sub"},
      {tree_.Root() / "base/./sub/../sub", tree_.Root() / "base/sub"},
      {"", tree_.Root()},
      {"/", "/"},
      {"/..", "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const TDirectoryRows rows = ReadDirectoryRows(c.given);
    EXPECT_EQ(rows.chosen, c.expected);
    // The chosen row must carry the normalised path too, not the spelling that was passed in.
    EXPECT_EQ(rows.rows[rows.chosenRow].path, c.expected);
  }
}

TEST_F(DirectoryRowsTest, RootHasOneRowOnItsPath) {
  const TDirectoryRows rows = ReadDirectoryRows("/");
  ASSERT_FALSE(rows.rows.empty());
  EXPECT_EQ(rows.rows[0].name, "/");
  EXPECT_EQ(rows.chosenRow, 0);
  // What lies in "/" differs between machines, so only depth and onPath are checked, not names or
  // their number.
  for (std::size_t i = 1; i < rows.rows.size(); ++i) {
    EXPECT_FALSE(rows.rows[i].onPath);
    EXPECT_EQ(rows.rows[i].depth, 1);
  }
}

TEST_F(DirectoryRowsTest, VanishedDirectoryShowsTheNearestOneThatExists) {
  const fs::path base = tree_.MakeDirectories({"base", "base/left/deeper", "base/right"});
  fs::remove_all(base / "left");
  const TDirectoryRows rows = ReadDirectoryRows(base / "left/deeper");
  // Both "deeper" and its parent "left" are gone, so the search climbs past two levels and stops
  // at base.
  EXPECT_EQ(rows.chosen, base);
  EXPECT_EQ(rows.rows[rows.chosenRow].path, base);
  EXPECT_EQ(SubdirectoryNames(rows), std::vector<std::string>{"right"});
}

TEST_F(DirectoryRowsTest, PathThroughAFileStopsAboveTheFile) {
  const fs::path base = tree_.MakeDirectories({"base"});
  std::ofstream(base / "plain") << "x";
  // "plain" exists but is a file, so existence alone is not enough: the nearest ancestor has to be
  // a directory.
  EXPECT_EQ(ReadDirectoryRows(base / "plain/sub").chosen, base);
}

TEST_F(DirectoryRowsTest, UnreadableDirectoryKeepsItsPathRowsAndListsNothing) {
  const fs::path locked = tree_.MakeDirectories({"base/locked/inside"});
  // Without the read permission the directory can be entered but not listed.
  fs::permissions(locked, fs::perms::owner_write | fs::perms::owner_exec);
  const std::size_t pathRows = PathNames(locked).size();
  EXPECT_UNPRIVILEGED([&] {
    const TDirectoryRows rows = ReadDirectoryRows(locked);
    // Unlike a vanished directory, an unreadable one stays chosen and does not give way to its
    // parent. listingFailed tells it apart from a directory that merely has no sub-directories.
    return rows.chosen == locked && rows.rows.size() == pathRows && rows.listingFailed;
  }());
}

}  // namespace
