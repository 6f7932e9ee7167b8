// Links that would carry a way out of the destination: a second name for a symbolic link at
// another depth, a link through a link already there, a copy of one.
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

using Kind = mkrar::Item::Kind;
using mkrar::Format;

// `codes` runs parallel to `items`: each code is what the entry at the same index must return. The
// case is repeated in a fresh folder for each format.
struct LinkCase {
  const char* label;
  std::vector<Format> formats;
  // The destination already holds the user's own outward links "own -> ../outside" and
  // "u/v/deep -> ../../../outside".
  bool userLinks;
  std::vector<mkrar::Item> items;
  std::vector<int> codes;
};

// The links below `dest`, but the user's own, that lead outside it.
std::vector<std::string> LinksLeadingOut(const fs::path& dest) {
  // Resolved first because the temporary folder may itself be reached through a link, and the
  // paths compared below are resolved too.
  const fs::path inside = fs::canonical(dest);
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(dest)) {
    if (!entry.is_symlink() || entry.path() == dest / "own" || entry.path() == dest / "u/v/deep") {
      continue;
    }
    std::error_code error;
    // The weak form also accepts a target that does not exist, so a dangling link is still judged
    // by where it points.
    const fs::path resolved = fs::weakly_canonical(entry.path(), error);
    // Compares whole components, not characters, so a sibling such as "box/dest2" does not pass
    // for "box/dest". The link stays inside when all of `inside` has been matched.
    const auto [end, unused] =
        std::mismatch(inside.begin(), inside.end(), resolved.begin(), resolved.end());
    // A link that cannot be resolved, such as a loop, counts as leading out.
    if (error || end != inside.end()) out.push_back(entry.path().lexically_relative(dest));
  }
  return out;
}

TEST(LinkEscapeTest, NoEntryLeavesALinkThatLeadsOutside) {
  // A hard link to a symbolic link carries the same text to another folder, where it means
  // something else. The text ".." in "a/up" is the destination itself, but as "up" it would be
  // "box". Likewise "../x" is "a/x" from "a/b", "x" from "a", and outside from the top. The
  // reverse holds for "own": its "../outside" seen from "x/y" is "x/outside", which is inside, so
  // that link is allowed.
  const std::vector<LinkCase> cases = {
      {"hard link moving an inside symlink up a level",
       {Format::Rar5},
       false,
       {LinkItem("a/up", ".."), LinkItem("up", "a/up", Kind::HardLink)},
       {0, ERAR_ECREATE}},
      {"hard link to the user's deep outward symlink, higher up",
       {Format::Rar5},
       true,
       {LinkItem("top", "u/v/deep", Kind::HardLink), LinkItem("u/mid", "u/v/deep", Kind::HardLink)},
       {ERAR_ECREATE, ERAR_ECREATE}},
      {"hard link to the user's outward symlink, deeper, where it leads inside",
       {Format::Rar5},
       true,
       {LinkItem("x/y/z", "own", Kind::HardLink)},
       {0}},
      {"hard link to the user's outward symlink, beside it",
       {Format::Rar5},
       true,
       {LinkItem("mine", "own", Kind::HardLink)},
       {ERAR_ECREATE}},
      {"chain of two hard links, the second one level higher",
       {Format::Rar5},
       false,
       {LinkItem("a/b/in", "../x"), LinkItem("a/h1", "a/b/in", Kind::HardLink),
        LinkItem("h2", "a/h1", Kind::HardLink)},
       {0, 0, ERAR_ECREATE}},
      {"symlink through the user's outward symlink",
       {Format::Rar4, Format::Rar5},
       true,
       {LinkItem("z", "own/keep"), LinkItem("z2", "own"), LinkItem("d/z3", "../own/")},
       {ERAR_ECREATE, ERAR_ECREATE, ERAR_ECREATE}},
      {"symlinks through an archive's symlink that stays inside",
       {Format::Rar4, Format::Rar5},
       false,
       {LinkItem("a/up", ".."), LinkItem("c", "a/up"), LinkItem("d", "a/up/a")},
       {0, 0, 0}},
      {"file copy of the user's outward symlink, and of a file",
       {Format::Rar5},
       true,
       {LinkItem("copy", "own", Kind::FileCopy), FileItem("f", "data"),
        LinkItem("g", "f", Kind::FileCopy)},
       {ERAR_ECREATE, 0, 0}},
      {"hard link to a folder",
       {Format::Rar5},
       false,
       {FolderItem("d"), LinkItem("h", "d", Kind::HardLink)},
       {0, ERAR_ECREATE}},
  };
  for (const LinkCase& c : cases) {
    for (const Format format : c.formats) {
      SCOPED_TRACE(std::string(c.label) + (format == Format::Rar4 ? " (RAR 4)" : " (RAR 5)"));
      TempDir dir;
      // "outside" stands beside the destination within "box", so the user's links lead to a real
      // folder and a write through them would succeed and show.
      const fs::path dest = dir / "box/dest";
      fs::create_directories(dest);
      fs::create_directories(dir / "box/outside");
      WriteFile(dir / "box/outside/keep", "keep");
      if (c.userLinks) {
        fs::create_directory_symlink("../outside", dest / "own");
        fs::create_directories(dest / "u/v");
        fs::create_directory_symlink("../../../outside", dest / "u/v/deep");
      }
      mkrar::Options options;
      options.format = format;
      Write(dir / "links.rar", c.items, options);

      const ArchiveRun run = RunArchive(dir / "links.rar", dest);
      ASSERT_EQ(run.files.size(), c.codes.size());
      for (std::size_t i = 0; i < c.codes.size(); ++i) {
        EXPECT_EQ(run.files[i].code, c.codes[i]) << run.files[i].name;
      }
      // Judges the links on disk apart from the returned codes, so a link made despite an error
      // code is still found.
      EXPECT_EQ(LinksLeadingOut(dest), std::vector<std::string>{});
      EXPECT_EQ(ListTree(dir / "box/outside"), std::vector<std::string>{"keep"});
      EXPECT_EQ(ReadFile(dir / "box/outside/keep"), "keep");
      // A second name for this file would leave its content and the folder listing unchanged; only
      // the link count gives it away.
      EXPECT_EQ(fs::hard_link_count(dir / "box/outside/keep"), 1u);
    }
  }
}

// The counterpart of the test above: links of each kind that stay inside must not be refused.
TEST(LinkEscapeTest, LinksThatStayInsideAreMade) {
  TempDir dir;
  mkrar::Options options;
  options.format = Format::Rar5;
  Write(dir / "links.rar",
        {FileItem("a/f", "data"), LinkItem("a/b/in", "../f"),
         LinkItem("a/b/h", "a/b/in", Kind::HardLink), LinkItem("a/h", "a/b/in", Kind::HardLink),
         LinkItem("copy", "a/f", Kind::FileCopy)},
        options);
  const ArchiveRun run = RunArchive(dir / "links.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 5u);
  for (const auto& file : run.files) EXPECT_EQ(file.code, 0) << file.name;
  // "a/b/h" lies in the same folder as the link it was made from, so "../f" still leads to "a/f".
  EXPECT_EQ(ReadFile(dir / "out/a/b/h"), "data");
  // One level up the same text names a file inside that does not exist: harmless.
  EXPECT_EQ(fs::read_symlink(dir / "out/a/h"), "../f");
  // `exists` follows the link, so this shows that the target is missing, while the line above
  // shows that the link is there.
  EXPECT_FALSE(fs::exists(dir / "out/a/h"));
  EXPECT_EQ(ReadFile(dir / "out/copy"), "data");
}

}  // namespace
}  // namespace unrar_test
