// The shared real archives: each extracts exactly to its README's contents and CRCs, or its
// entries fail with the right code and leave nothing behind. The hostile ones may fail as
// they like, but only with codes, and only whole, checked files may remain.
#include <gtest/gtest.h>

#include <map>

#include "TestSupport.h"

namespace unrar_test {
namespace {

// A table of archives drives one parameterised test: each row names an archive, the entries it
// must report in order, and the code that must end the run. The test passes the archive to
// RunArchive, compares names and codes by position, then looks at the disk for the entries that
// succeeded. Last, it compares the whole output tree with the expected names, so a stray file
// fails too. Two plain tests follow: one skips through solid archives to their last entry, the
// other runs a folder of hostile archives and accepts failures, but no unreported file.
enum class Kind { File, Folder, Link };

struct Expected {
  std::string name;
  // Zero means the entry must succeed. With another code the test checks only name, code and, for
  // a missing password, the encrypted flag; kind, crc and linkTarget are then ignored.
  int code = 0;
  Kind kind = Kind::File;
  // Zero is a real expectation, not a gap: it is the CRC-32 of empty data, as for the two files of
  // rar4_comment.rar.
  std::uint32_t crc = 0;   // File
  std::string linkTarget;  // Link
};

struct FixtureCase {
  std::string archive;
  // In archive order, since results are matched by index and not by name.
  std::vector<Expected> entries;
  // The code that stops the run after the last entry. An archive with encrypted headers has no
  // entries and ends at once with ERAR_MISSING_PASSWORD.
  int endCode = ERAR_END_ARCHIVE;
  std::string comment;  // expected archive comment, when there is one
  int operation = RAR_EXTRACT;
};

// The optional arguments are positional, so a row that changes the operation must also spell out
// the end code and the comment.
FixtureCase Case(std::string archive, std::vector<Expected> entries, int endCode = ERAR_END_ARCHIVE,
                 std::string comment = "", int operation = RAR_EXTRACT) {
  // Aggregate initialisation follows the order of the fields in FixtureCase, so reordering them
  // means changing this line too.
  return {std::move(archive), std::move(entries), endCode, std::move(comment), operation};
}

Expected File(std::string name, std::uint32_t crc) {
  return {std::move(name), 0, Kind::File, crc, {}};
}
Expected Folder(std::string name) { return {std::move(name), 0, Kind::Folder, 0, {}}; }
Expected Link(std::string name, std::string target) {
  return {std::move(name), 0, Kind::Link, 0, std::move(target)};
}
// The kind is only a filler here, because a failing entry is never looked up on disk.
Expected Failing(std::string name, int code) { return {std::move(name), code, Kind::File, 0, {}}; }

const std::string kHtml = "LibarchiveAddingTest.html";
const std::string kKanjiDir = "\xE8\xA1\xA8\xE3\x81\xA0\xE3\x82\x88";  // 表だよ
// Serves as a file name below kKanjiDir and, without the folder, as the target of a link there,
// since a relative target starts from the link's own folder.
const std::string kKanjiFile =
    "\xE6\xBC\xA2\xE5\xAD\x97\xE9\x95\xB7\xE3\x81\x84\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83"
    "\xAB\xE5\x90\x8D"
    "long-filename-in-\xE6\xBC\xA2\xE5\xAD\x97.txt";

// The folder testdir is listed after the files in it, so extraction has to create it on the way to
// the first of them and then accept its own entry.
std::vector<Expected> CompressedTree() {
  return {File(kHtml, 0x5e05a663),
          Link("testlink", kHtml),
          File("testdir/test.txt", 0xbec8a242),
          File("testdir/" + kHtml, 0x5e05a663),
          Folder("testdir"),
          Folder("testemptydir")};
}

// Shared by the volume sets, which are opened by one name each. A file that continues in another
// volume must still be reported once, or the count of two fails.
std::vector<Expected> VolumeTree() {
  return {File("vols/bigfile.txt", 0x509ad74c), File("vols/smallfile.txt", 0xd08a1f86)};
}

std::vector<FixtureCase> Cases() {
  return {
      Case("rar4_stored.rar",
           {File("test.txt", 0xbec8a242), Link("testlink", "test.txt"),
            File("testdir/test.txt", 0xbec8a242), Folder("testdir"), Folder("testemptydir")}),
      Case("rar4_compressed.rar", CompressedTree()),
      Case("rar4_compress_best.rar", CompressedTree()),
      Case("rar4_solid.rar", {File("stest1.txt", 0xc5b7e6a2), File("stest2.txt", 0xc5b7e6a2)}),
      Case("rar4_vols.part1.rar", VolumeTree()),
      Case("rar4_oldvols.rar", VolumeTree()),
      Case("rar4_encrypted.rar",
           {File("a.txt", 0xee5a6e55), Failing("b.txt", ERAR_MISSING_PASSWORD),
            File("c.txt", 0x949a3d35), Failing("d.txt", ERAR_MISSING_PASSWORD)}),
      Case("rar4_encrypted_headers.rar", {}, ERAR_MISSING_PASSWORD),
      Case("rar4_comment.rar", {File("file1.txt", 0), File("file2.txt", 0)}, ERAR_END_ARCHIVE,
           "RARcomment\n"),
      Case("rar4_unicode.rar",
           {File(kKanjiDir + "/\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE3\x83\x95\xE3\x82\xA9\xE3\x83"
                             "\xAB\xE3\x83\x80/\xE6\x96\xB0\xE8\xA6\x8F\xE3\x83\x86\xE3\x82\xAD\xE3"
                             "\x82\xB9\xE3\x83\x88 \xE3\x83\x89\xE3\x82\xAD\xE3\x83\xA5\xE3\x83\xA1"
                             "\xE3\x83\xB3\xE3\x83\x88.txt",
                 0),
            File(kKanjiDir + "/" + kKanjiFile, 0x426f9ddc),
            Folder(kKanjiDir +
                   "/\xE6\x96\xB0\xE3\x81\x97\xE3\x81\x84\xE3\x83\x95\xE3\x82\xA9\xE3\x83"
                   "\xAB\xE3\x83\x80"),
            Folder(kKanjiDir),
            Link(kKanjiDir + "/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB", kKanjiFile),
            File("abcdefghijklmnopqrs\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt", 0x15b6d005)}),
      Case("rar4_multi_lzss_blocks.rar", {File("multi_lzss_blocks_test.txt", 0x6ba21570)}),
      // 241 MB of output: checked in test mode rather than written.
      Case("rar4_ppmd_lzss_conversion.rar", {File("ppmd_lzss_conversion_test.txt", 0xf72b4477)},
           ERAR_END_ARCHIVE, "", RAR_TEST),
      Case("rar5_stored.rar", {File("helloworld.txt", 0x95a043b4)}),
      Case("rar5_compressed.rar", {File("test1.bin", 0x7e13b2c6), File("test2.bin", 0xf166afcb),
                                   File("test3.bin", 0x9fb123d9), File("test4.bin", 0x10c43ed4)}),
      Case("rar5_solid.rar", {File("test.bin", 0x7cca70cd), File("test1.bin", 0x7e13b2c6),
                              File("test2.bin", 0xf166afcb), File("test3.bin", 0x9fb123d9),
                              File("test4.bin", 0x10c43ed4), File("test5.bin", 0xb9d155f2),
                              File("test6.bin", 0x36a448ff)}),
      Case("rar5_vols.part1.rar", VolumeTree()),
      Case("rar5_encrypted.rar",
           {Failing("stest1.txt", ERAR_MISSING_PASSWORD),
            Failing("stest2.txt", ERAR_MISSING_PASSWORD)},
           ERAR_END_ARCHIVE, "RAR5 archive - nohdr-password\n"),
      Case("rar5_encrypted_headers.rar", {}, ERAR_MISSING_PASSWORD),
      Case("rar5_comment.rar", {File("stest1.txt", 0xc5b7e6a2), File("stest2.txt", 0xc5b7e6a2)},
           ERAR_END_ARCHIVE, "RAR5 archive - crc\n"),
      Case("rar5_unicode_dirs.rar",
           {File("sub/dir2/file2.txt", 0xc904a4c7), File("sub/with space/long fn.txt", 0x71b7247d),
            File("sub/\xC3\xBC\xC8\xB5\xC4\xA9\xC3\xB6\xE1\xB8\x8B\xC3\xA8/file.txt", 0x2fec89c1),
            File("sub/dir1/file1.txt", 0xe229f704), Folder("sub/dir2"), Folder("sub/with space"),
            Folder("sub/empty"), Folder("sub/\xC3\xBC\xC8\xB5\xC4\xA9\xC3\xB6\xE1\xB8\x8B\xC3\xA8"),
            Folder("sub/dir1"), Folder("sub")}),
      Case("rar5_symlink_traversal.rar",
           {Failing("up", ERAR_ECREATE), File("up/pwned.txt", 0xc0327d47)}),
  };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixtureCase. Failure messages then show the archive's name instead of raw bytes.
void PrintTo(const FixtureCase& fixture, std::ostream* out) { *out << fixture.archive; }

class FixtureTest : public testing::TestWithParam<FixtureCase> {};

TEST_P(FixtureTest, ExtractsAsItsReadmeSays) {
  const auto fixtures = FixturesDir();
  // GTEST_SKIP returns from the test, so the dereference of fixtures below happens only when the
  // folder was found.
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  const FixtureCase& expected = GetParam();
  TempDir dir;
  RunOptions options;
  options.operation = expected.operation;
  const ArchiveRun run = RunArchive(*fixtures / expected.archive, dir / "out", options);
  ASSERT_EQ(run.openResult, 0);
  EXPECT_EQ(run.endCode, expected.endCode);
  // A comment is compared only where the row gives one; a row without one makes no claim about it.
  if (!expected.comment.empty()) {
    EXPECT_EQ(run.commentState, 1u);
    EXPECT_EQ(run.comment, expected.comment);
  }
  // Must be an assertion that stops the test, because the loop below indexes run.files by the
  // positions of the expected entries.
  ASSERT_EQ(run.files.size(), expected.entries.size());
  // Collects the names that must be on disk. It stays empty when no entry succeeds or in test
  // mode, and the tree comparison is then left out.
  std::vector<std::string> written;
  for (std::size_t i = 0; i < expected.entries.size(); ++i) {
    const Expected& entry = expected.entries[i];
    const FileResult& result = run.files[i];
    EXPECT_EQ(result.name, entry.name);
    EXPECT_EQ(result.code, entry.code) << entry.name;
    if (entry.code == ERAR_MISSING_PASSWORD) {  // no password is set here
      EXPECT_TRUE(result.flags & RHDF_ENCRYPTED) << entry.name;
    }
    // A refused entry has no output to inspect, and test mode writes none, so there the result
    // code alone stands for the data.
    if (entry.code != 0 || expected.operation != RAR_EXTRACT) continue;
    written.push_back(entry.name);
    const fs::path path = dir / "out" / entry.name;
    switch (entry.kind) {
      case Kind::File:
        EXPECT_EQ(Crc32(ReadFile(path)), entry.crc) << entry.name;
        break;
      case Kind::Folder:
        EXPECT_TRUE(fs::is_directory(path)) << entry.name;
        break;
      case Kind::Link:
        // Reads the text stored in the link without following it, so the target need not exist.
        EXPECT_EQ(fs::read_symlink(path), entry.linkTarget) << entry.name;
        break;
    }
  }
  // Nothing else: no temporary files, no output of the failed entries.
  if (expected.operation == RAR_EXTRACT && !written.empty()) {
    std::vector<std::string> tree = ListTree(dir / "out");
    std::vector<std::string> wanted = written;
    for (const auto& name : written) {  // the folders on the way
      // Adds each parent folder of a written name: "sub/with space/long fn.txt" gives "sub" and
      // "sub/with space". In rar5_symlink_traversal.rar the link "up" is refused, yet "up" is
      // wanted as the folder that holds "up/pwned.txt".
      for (auto at = name.find('/'); at != std::string::npos; at = name.find('/', at + 1)) {
        wanted.push_back(name.substr(0, at));
      }
    }
    // Sorting brings duplicates together for std::unique and gives the order in which the list is
    // compared with ListTree's. Duplicates are normal: a folder can be an entry itself and the
    // parent of several files.
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    EXPECT_EQ(tree, wanted);
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, FixtureTest, testing::ValuesIn(Cases()), [](const auto& info) {
  // Cuts at the first dot, so rar4_vols.part1.rar becomes rar4_vols. GoogleTest accepts only
  // letters, digits and underscores here and needs unique names, so two archives that differ only
  // after the first dot would clash.
  std::string name = info.param.archive.substr(0, info.param.archive.find('.'));
  return name;
});

// In a solid archive a file's data can refer back to the files before it. Extracting only the last
// one gives the right CRC only if the skipped ones were decoded as well.
TEST(FixtureTest, SkippedSolidEntriesStillFeedTheDecoder) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  // The u suffix gives both tuples the same type, which the braced list needs: 0x36a448ff alone
  // would be an int, while 0xc5b7e6a2 is already unsigned.
  for (const auto& [archive, last, crc] :
       {std::tuple{"rar4_solid.rar", "stest2.txt", 0xc5b7e6a2u},
        std::tuple{"rar5_solid.rar", "test6.bin", 0x36a448ffu}}) {
    TempDir dir;
    std::string name = (*fixtures / archive).string();
    RAROpenArchiveData open{};
    // ArcName takes a mutable char pointer, hence the local string instead of a literal or a
    // temporary.
    open.ArcName = name.data();
    open.OpenMode = RAR_OM_EXTRACT;
    RARHANDLE handle = RAROpenArchive(&open);
    ASSERT_NE(handle, nullptr);
    std::string out = (dir / "out").string();
    RARHeaderData header{};
    // An error ends this loop just as the end of the archive does. The checks after it catch an
    // early stop, because the wanted file would be missing.
    while (RARReadHeader(handle, &header) == 0) {
      const bool wanted = std::string(header.FileName) == last;
      EXPECT_EQ(RARProcessFile(handle, wanted ? RAR_EXTRACT : RAR_SKIP, out.data(), nullptr), 0);
    }
    RARCloseArchive(handle);
    EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{last});
    EXPECT_EQ(Crc32(ReadFile(dir / "out" / last)), crc) << archive;
  }
}

TEST(FixtureTest, HostileArchivesFailOnlyWithCodes) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  // Takes whatever the folder holds, so a new sample is covered without being listed here.
  for (const auto& archive : fs::directory_iterator(*fixtures / "hostile")) {
    TempDir dir;
    // The open result is left unchecked on purpose: refusing the archive outright is an accepted
    // outcome.
    const ArchiveRun run = RunArchive(archive.path(), dir / "out");
    std::vector<std::string> good;
    for (const auto& file : run.files) {
      if (file.code == 0) good.push_back(file.name);
      EXPECT_TRUE(file.code == 0 || (file.code >= ERAR_END_ARCHIVE && file.code <= ERAR_SMALL_BUF))
          << archive.path().filename() << ": " << file.code;
    }
    // An archive that fails before anything is written may leave no output folder to list.
    if (!fs::exists(dir / "out")) continue;
    for (const auto& path : ListTree(dir / "out")) {
      // Folders need no successful entry of their own, since one may have been made on the way to
      // a file that then failed.
      const bool reported = std::find(good.begin(), good.end(), path) != good.end() ||
                            fs::is_directory(dir / "out" / path);
      EXPECT_TRUE(reported) << archive.path().filename() << " left " << path;
    }
  }
}

}  // namespace
}  // namespace unrar_test
