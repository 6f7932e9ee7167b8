// Links that would carry a way out of the destination: a second name for a symbolic link at
// another depth, a link through a link already there, a copy of one; and hard links and
// copies that would take a file the user had rather than one the archive placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
  // The destination already holds the user's own files (UserFiles).
  bool userLinks;
  std::vector<mkrar::Item> items;
  std::vector<int> codes;
};

// A symbolic link to a folder as Windows stores it: folder and reparse-point attributes.
mkrar::Item WindowsFolderLink(const std::string& name, const std::string& target) {
  mkrar::Item item = LinkItem(name, target);
  item.windowsAttributes = 0x10 | 0x400;
  return item;
}

// The user's own names in the destination: outward links, one of them dangling until a
// folder "later" appears, a private file, and a second name of the file outside.
const std::vector<std::string> kUserNames = {"own",     "u/v/deep",    "ownfile",
                                             "pending", ".ssh/id_rsa", "linked"};

void UserFiles(const fs::path& dest) {
  fs::create_directory_symlink("../outside", dest / "own");
  fs::create_directories(dest / "u/v");
  fs::create_directory_symlink("../../../outside", dest / "u/v/deep");
  fs::create_symlink("../outside/keep", dest / "ownfile");
  fs::create_directory_symlink("later/../../outside", dest / "pending");
  fs::create_directories(dest / ".ssh");
  fs::permissions(dest / ".ssh", fs::perms::owner_all);
  WriteFile(dest / ".ssh/id_rsa", "private key");
  fs::permissions(dest / ".ssh/id_rsa", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_hard_link(dest / "../outside/keep", dest / "linked");
}

// Where `path` leads once every link on the way is followed, the last one included, whether or
// not its target exists: steps that do not exist are taken as they are written.
fs::path WhereItLeads(fs::path path) {
  for (int links = 0; links < 40; ++links) {
    fs::path resolved = "/";
    bool followed = false;
    for (auto step = path.begin(); step != path.end(); ++step) {
      if (*step == "/" || *step == "." || step->empty()) continue;
      if (*step == "..") {
        resolved = resolved.parent_path();
        continue;
      }
      resolved /= *step;
      if (!fs::is_symlink(resolved)) continue;
      fs::path rest;
      for (auto after = std::next(step); after != path.end(); ++after) rest /= *after;
      const fs::path target = fs::read_symlink(resolved);
      path = (target.is_absolute() ? target : resolved.parent_path() / target) / rest;
      followed = true;
      break;
    }
    if (!followed) return resolved;
  }
  return "/";  // a loop of links leads nowhere inside
}

// The links below `dest`, but the user's own, that lead outside it.
std::vector<std::string> LinksLeadingOut(const fs::path& dest) {
  const fs::path inside = fs::canonical(dest);
  std::vector<std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(inside)) {
    const fs::path name = entry.path().lexically_relative(inside);
    if (!entry.is_symlink() || std::ranges::count(kUserNames, name.generic_string()) != 0) {
      continue;
    }
    const fs::path resolved = WhereItLeads(entry.path());
    const auto [end, unused] =
        std::mismatch(inside.begin(), inside.end(), resolved.begin(), resolved.end());
    if (end != inside.end()) out.push_back(name);
  }
  return out;
}

TEST(LinkEscapeTest, NoEntryLeavesALinkThatLeadsOutside) {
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
      {"hard link to the user's outward symlink, deeper, where it would lead inside",
       {Format::Rar5},
       true,
       {LinkItem("x/y/z", "own", Kind::HardLink)},
       {ERAR_ECREATE}},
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
      {"file copy and hard links of files the user had",
       {Format::Rar5},
       true,
       {LinkItem("readme.txt", ".ssh/id_rsa", Kind::FileCopy),
        LinkItem("h", ".ssh/id_rsa", Kind::HardLink), LinkItem("h2", "linked", Kind::HardLink)},
       {ERAR_ECREATE, ERAR_ECREATE, ERAR_ECREATE}},
      {"file copy of the user's link to a file outside",
       {Format::Rar5},
       true,
       {LinkItem("copy", "ownfile", Kind::FileCopy)},
       {ERAR_ECREATE}},
      {"symlink through the user's link whose '..' follows a folder the archive makes later",
       {Format::Rar4, Format::Rar5},
       true,
       {LinkItem("z", "pending"), FolderItem("later")},
       {ERAR_ECREATE, 0}},
      {"Windows symlink to a folder outside",
       {Format::Rar5},
       false,
       {WindowsFolderLink("d/out", "..\\..\\outside")},
       {ERAR_ECREATE}},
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
      const fs::path dest = dir / "box/dest";
      fs::create_directories(dest);
      fs::create_directories(dir / "box/outside");
      WriteFile(dir / "box/outside/keep", "keep");
      if (c.userLinks) UserFiles(dest);
      mkrar::Options options;
      options.format = format;
      Write(dir / "links.rar", c.items, options);

      const ArchiveRun run = RunArchive(dir / "links.rar", dest);
      ASSERT_EQ(run.files.size(), c.codes.size());
      for (std::size_t i = 0; i < c.codes.size(); ++i) {
        EXPECT_EQ(run.files[i].code, c.codes[i]) << run.files[i].name;
        // A refused entry leaves nothing under its name.
        if (c.codes[i] != 0) {
          EXPECT_FALSE(fs::exists(fs::symlink_status(dest / c.items[i].name)));
        }
      }
      EXPECT_EQ(LinksLeadingOut(dest), std::vector<std::string>{});
      EXPECT_EQ(ListTree(dir / "box/outside"), std::vector<std::string>{"keep"});
      EXPECT_EQ(ReadFile(dir / "box/outside/keep"), "keep");
      EXPECT_EQ(fs::hard_link_count(dir / "box/outside/keep"), c.userLinks ? 2u : 1u);
      if (c.userLinks) {
        EXPECT_EQ(fs::hard_link_count(dest / ".ssh/id_rsa"), 1u);
      }
    }
  }
}

TEST(LinkEscapeTest, AFileCopyDoesNotFollowALinkPutInPlaceOfItsSource) {
  TempDir dir;
  fs::create_directories(dir / "box/outside");
  WriteFile(dir / "box/outside/keep", "keep");
  mkrar::Options options;
  options.format = Format::Rar5;
  Write(dir / "copy.rar", {FileItem("src", "data"), LinkItem("copy", "src", Kind::FileCopy)},
        options);
  RunOptions swapped;
  swapped.beforeFile = [&](std::size_t index) {
    if (index == 1) {
      fs::remove(dir / "box/dest/src");
      fs::create_symlink("../outside/keep", dir / "box/dest/src");
    }
    return fs::path();
  };
  const ArchiveRun run = RunArchive(dir / "copy.rar", dir / "box/dest", swapped);
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, 0);
  EXPECT_EQ(run.files[1].code, ERAR_ECREATE);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "box/dest/copy")));
}

TEST(LinkEscapeTest, LinksThatStayInsideAreMade) {
  TempDir dir;
  mkrar::Options options;
  options.format = Format::Rar5;
  Write(dir / "links.rar",
        {FileItem("a/f", "data"), LinkItem("a/b/in", "../f"),
         LinkItem("a/b/h", "a/b/in", Kind::HardLink), LinkItem("a/h", "a/b/in", Kind::HardLink),
         LinkItem("copy", "a/f", Kind::FileCopy), WindowsFolderLink("win", "a\\b")},
        options);
  const ArchiveRun run = RunArchive(dir / "links.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 6u);
  for (const auto& file : run.files) EXPECT_EQ(file.code, 0) << file.name;
  EXPECT_EQ(ReadFile(dir / "out/a/b/h"), "data");
  // One level up the same text names a file inside that does not exist: harmless.
  EXPECT_EQ(fs::read_symlink(dir / "out/a/h"), "../f");
  EXPECT_FALSE(fs::exists(dir / "out/a/h"));
  EXPECT_EQ(ReadFile(dir / "out/copy"), "data");
  EXPECT_EQ(fs::read_symlink(dir / "out/win"), "a/b");
}

}  // namespace
}  // namespace unrar_test
