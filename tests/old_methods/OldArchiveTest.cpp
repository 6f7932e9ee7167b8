// Archives written here around hand-made RAR 1.5 and RAR 2.0 streams, through the library:
// the solid rule of each version, and encrypted entries, which stay refused.
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"
#include "Rar15Writer.h"
#include "Rar20Writer.h"
#include "Rar4Blocks.h"

namespace {

using old_methods_test::Rar15Writer;
using old_methods_test::Rar20Writer;
using unrar_test::ListTree;
using unrar_test::ReadFile;
using unrar_test::TempDir;
namespace fs = std::filesystem;

mkrar::Item Packed(const std::string& name, const std::vector<std::uint8_t>& bytes,
                   const std::string& contents, unsigned unpVer) {
  mkrar::Item item;
  item.name = name;
  mkrar::PackedData packed;
  packed.bytes.assign(bytes.begin(), bytes.end());
  packed.unpackedSize = contents.size();
  packed.crc = unrar_test::Crc32(contents);
  packed.unpVer = unpVer;
  packed.dictionaryBits = unpVer == 15 ? 0 : 4;
  item.packed = packed;
  return item;
}

// Sets the solid flag (0x0010) of every file header after the first, as RAR 2.0 marks the
// files that continue the stream.
void MarkFilesSolid(const fs::path& archive) {
  const std::string text = ReadFile(archive);
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  bool first = true;
  old_methods_test::EditFileHeaders(bytes, [&](std::uint8_t* header) {
    if (!std::exchange(first, false)) header[3] |= 0x10;
  });
  unrar_test::WriteFile(archive, std::string(bytes.begin(), bytes.end()));
}

// Two RAR 1.5 files where the second copies "AB" from the first by the tables' state after
// it (see the decoder's stream tests).
std::vector<mkrar::Item> Rar15SolidPair() {
  Rar15Writer first;
  first.H2(1);
  first.H1('A');
  first.H1('B');
  Rar15Writer second;
  second.H2(1);
  second.Selector("0");
  second.H2(1);
  return {Packed("one.txt", first.Bytes(), "AB", 15), Packed("two.txt", second.Bytes(), "AB", 15)};
}

// Two RAR 2.0 files; the second has no table read and copies from the first.
std::vector<mkrar::Item> Rar20SolidPair() {
  Rar20Writer first;
  first.LzTables();
  for (const char c : std::string("solid stream")) first.Literal(static_cast<std::uint8_t>(c));
  first.PadToByte();
  const std::size_t cut = first.Bytes().size();
  first.Match(12, 12);
  const std::vector<std::uint8_t> bytes = first.Bytes();
  return {Packed("one.txt", {bytes.begin(), bytes.begin() + cut}, "solid stream", 20),
          Packed("two.txt", {bytes.begin() + cut, bytes.end()}, "solid stream", 20)};
}

TEST(OldArchive, Rar15FilesContinueTheStreamWhenTheArchiveIsSolid) {
  for (const bool solid : {true, false}) {
    TempDir dir;
    mkrar::Options options;
    options.solidFlag = solid;
    unrar_test::Write(dir / "a.rar", Rar15SolidPair(), options);
    const auto run = unrar_test::RunArchive(dir / "a.rar", dir / "out");
    ASSERT_EQ(run.files.size(), 2u);
    EXPECT_EQ(run.files[0].code, 0);
    EXPECT_EQ(run.files[1].code, solid ? 0 : ERAR_BAD_DATA) << "solid " << solid;
    EXPECT_EQ(ReadFile(dir / "out/one.txt"), "AB");
    if (solid) {
      EXPECT_EQ(ReadFile(dir / "out/two.txt"), "AB");
    }
  }
}

TEST(OldArchive, Rar20FilesContinueTheStreamByTheirOwnSolidFlag) {
  for (const bool marked : {true, false}) {
    TempDir dir;
    mkrar::Options options;
    options.solidFlag = true;  // not what RAR 2.0 goes by
    unrar_test::Write(dir / "a.rar", Rar20SolidPair(), options);
    if (marked) MarkFilesSolid(dir / "a.rar");
    const auto run = unrar_test::RunArchive(dir / "a.rar", dir / "out");
    ASSERT_EQ(run.files.size(), 2u);
    EXPECT_EQ(run.files[0].code, 0);
    EXPECT_EQ(run.files[1].code, marked ? 0 : ERAR_BAD_DATA) << "marked " << marked;
    if (marked) {
      EXPECT_TRUE(run.files[1].flags & RHDF_SOLID);
      EXPECT_EQ(ReadFile(dir / "out/two.txt"), "solid stream");
    }
  }
}

TEST(OldArchive, EncryptedOldEntriesAreRefusedAndLeaveNoFile) {
  Rar15Writer old15;
  old15.H2(1);
  old15.H1('A');
  Rar20Writer old20;
  old20.LzTables();
  old20.Literal('A');
  std::vector<mkrar::Item> items{Packed("a15.txt", old15.Bytes(), "A", 15),
                                 Packed("a20.txt", old20.Bytes(), "A", 20),
                                 Packed("plain.txt", old20.Bytes(), "A", 20)};
  items[0].markEncrypted = true;
  items[1].markEncrypted = true;
  TempDir dir;
  unrar_test::Write(dir / "a.rar", items);
  const auto run = unrar_test::RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(run.files[i].flags & RHDF_ENCRYPTED);
    EXPECT_EQ(run.files[i].code, ERAR_UNKNOWN_FORMAT) << run.files[i].name;
  }
  EXPECT_EQ(run.files[2].code, 0);
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"plain.txt"});
}

}  // namespace
