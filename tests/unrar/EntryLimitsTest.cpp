// Absurd sizes, overlong comments and names, and names that meet on disk: each gets its own
// clear code, and nothing is lost without one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

using Bytes = std::string;

// Appends the lowest `size` bytes, low byte first, and drops whatever lies above them without
// complaint: 0x1234 in 2 bytes becomes 34 12. A value wider than its field must therefore be split
// by the caller, and `size` may not pass 8, where the shift would leave the 64-bit type.
void PutLe(Bytes& out, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes seven bits per byte, lowest first; the top bit says that another byte follows. Octal 0644
// is 420, or 3 * 128 + 36, and gives A4 03.
void PutVint(Bytes& out, std::uint64_t value) {
  // The test comes after the first byte, so that zero still takes one byte and the fields behind
  // it stay in place.
  do {
    out += static_cast<char>((value & 0x7F) | (value > 0x7F ? 0x80 : 0));
    value >>= 7;
  } while (value != 0);
}

std::uint32_t Crc(const Bytes& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// A RAR 5 block: CRC32, size, then `body` (type, flags and the rest).
Bytes Rar5Block(const Bytes& body) {
  Bytes sized;
  // The size counts `body` alone, neither itself nor the CRC.
  PutVint(sized, body.size());
  sized += body;
  Bytes block;
  // The CRC covers the size field as well as the body, so it can be taken only once both are
  // joined.
  PutLe(block, Crc(sized), 4);
  return block + sized;
}

// A RAR 5 archive of one stored file whose header claims `dataSize` bytes of data that the
// volume does not hold, followed by nothing.
Bytes Rar5WithDataSize(std::uint64_t dataSize) {
  Bytes main, file;
  PutVint(main, 1);  // main header
  PutVint(main, 0);
  PutVint(main, 0);
  PutVint(file, 2);     // file header
  PutVint(file, 0x02);  // a data area follows
  PutVint(file, dataSize);
  PutVint(file, 0);  // file flags
  // The length of the "hello" that ends the archive: only the data size is absurd, every other
  // field is plausible.
  PutVint(file, 5);  // unpacked size
  PutVint(file, 0644);
  PutVint(file, 0);  // stored
  PutVint(file, 1);  // Unix
  // The length of the name, which must change together with it.
  PutVint(file, 4);
  file += "huge";
  // The explicit length keeps the signature's last zero byte; built from a plain C string, the
  // text would stop before it.
  return Bytes("Rar!\x1A\x07\x01\x00", 8) + Rar5Block(main) + Rar5Block(file) + "hello";
}

// A RAR 4 block: CRC16, type, flags, size, then `fields`.
Bytes Rar4Block(std::uint8_t type, std::uint16_t flags, const Bytes& fields) {
  Bytes header;
  header += static_cast<char>(type);
  PutLe(header, flags, 2);
  // The size includes the block's own fixed part: CRC 2, type 1, flags 2 and size 2 make 7. The
  // main header with its 6 bytes of fields records 13.
  PutLe(header, 7 + fields.size(), 2);
  header += fields;
  Bytes block;
  // The header stores only the low half of the CRC32, taken over everything behind the CRC field
  // itself.
  PutLe(block, Crc(header) & 0xFFFF, 2);
  return block + header;
}

// The 64-bit packed size goes into two separate 32-bit fields: 2^62 is stored as low 0 and high
// 0x40000000, 2^63 - 1 as low 0xFFFFFFFF and high 0x7FFFFFFF.
Bytes Rar4WithPackedSize(std::uint64_t packedSize) {
  Bytes file;
  PutLe(file, packedSize & 0xFFFFFFFF, 4);
  PutLe(file, 5, 4);  // unpacked size
  file += '\x03';     // Unix
  PutLe(file, 0, 4);  // CRC
  PutLe(file, 0, 4);  // time
  file += '\x14';     // version 2.0
  file += '\x30';     // stored
  PutLe(file, 4, 2);
  PutLe(file, 0100644, 4);
  // The upper halves of the packed and the unpacked size, in that order; a reader expects them
  // only because the block's flags include 0x0100.
  PutLe(file, packedSize >> 32, 4);
  PutLe(file, 0, 4);
  file += "huge";
  return Bytes("Rar!\x1A\x07\x00", 7) + Rar4Block(0x73, 0, Bytes(6, '\0')) +
         Rar4Block(0x74, 0x8000 | 0x0100, file) + "hello";
}

TEST(EntryLimitsTest, AbsurdDataSizesAreDamagedDataForTheFileAndTheNextHeader) {
  const struct {
    const char* label;
    Bytes archive;
  } cases[] = {
      {"RAR 5, 2^62", Rar5WithDataSize(std::uint64_t{1} << 62)},
      {"RAR 5, 2^63 - 1", Rar5WithDataSize(INT64_MAX)},
      {"RAR 4, 2^62", Rar4WithPackedSize(std::uint64_t{1} << 62)},
      {"RAR 4, 2^63 - 1", Rar4WithPackedSize(INT64_MAX)},
  };
  for (const auto& c : cases) {
    for (const int operation : {RAR_SKIP, RAR_TEST, RAR_EXTRACT}) {
      SCOPED_TRACE(std::string(c.label) + ", operation " + std::to_string(operation));
      TempDir dir;
      WriteFile(dir / "huge.rar", c.archive);
      fs::create_directories(dir / "out");
      RunOptions options;
      options.operation = operation;
      const ArchiveRun run = RunArchive(dir / "huge.rar", dir / "out", options);
      ASSERT_EQ(run.openResult, 0);
      ASSERT_EQ(run.files.size(), 1u);
      // A skipped file's own code is left unchecked; for a skip the damage has to show in the end
      // code below.
      if (operation != RAR_SKIP) {
        EXPECT_EQ(run.files[0].code, ERAR_BAD_DATA);
      }
      EXPECT_EQ(run.endCode, ERAR_BAD_DATA);
      // Holds for extraction too: the five bytes that are present must not remain as a partial
      // file.
      EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{});
    }
  }
}

TEST(EntryLimitsTest, CommentsAreCutTheSameWayByTheBufferAndByTheLibrarysLimit) {
  constexpr std::size_t kLimit = 1024 * 1024;
  std::string longComment(kLimit + 5000, 'c');
  // A letter at every 97th byte makes the text uneven (offset 97 gets 'T', as 97 % 26 is 19), so a
  // piece taken from the wrong place does not compare equal.
  for (std::size_t i = 0; i < longComment.size(); i += 97) longComment[i] = 'A' + i % 26;
  const struct {
    std::size_t commentSize;
    unsigned bufferSize;
    unsigned state;
    // One byte of the buffer goes to the closing zero: 200 keeps 199, and 5001 just holds 5000.
    // With ample room the 1 MiB limit cuts instead, while a comment of exactly that size is whole
    // and reports state 1.
    std::size_t kept;
  } cases[] = {
      {5000, 200, ERAR_SMALL_BUF, 199},
      {5000, 5001, 1, 5000},
      {kLimit + 5000, 200, ERAR_SMALL_BUF, 199},
      {kLimit + 5000, 4 * kLimit, ERAR_SMALL_BUF, kLimit},
      {kLimit, 4 * kLimit, 1, kLimit},
  };
  for (const auto format : {mkrar::Format::Rar4, mkrar::Format::Rar5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.commentSize) + " bytes into " + std::to_string(c.bufferSize));
      TempDir dir;
      mkrar::Options options;
      options.format = format;
      options.comment = longComment.substr(0, c.commentSize);
      Write(dir / "comment.rar", {FileItem("f", "x")}, options);
      RunOptions test;
      test.operation = RAR_TEST;
      const ArchiveRun run = RunArchive(dir / "comment.rar", "", test, c.bufferSize);
      EXPECT_EQ(run.commentState, c.state);
      EXPECT_EQ(run.comment, longComment.substr(0, c.kept));
    }
  }
}

std::string Repeat(const std::string& part, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += part;
  return out;
}

TEST(EntryLimitsTest, NamesTooLongOrTooDeepAreRefusedBeforeAnythingIsMade) {
  // Components of 255 bytes let the total length decide: 15 * 256 + 255 is 4,095, and 16 * 256 + 1
  // is 4,097. The accepted name still has the output folder in front of it, so its full path
  // exceeds Linux's PATH_MAX of 4,096.
  const std::string component(255, 'x');
  const struct {
    const char* label;
    std::string name;
    int code;
  } cases[] = {
      {"1,024 levels", Repeat("d/", 1023) + "f", 0},
      {"1,025 levels", Repeat("d/", 1024) + "f", ERAR_ECREATE},
      {"4,095 bytes", Repeat(component + "/", 15) + component, 0},
      {"4,097 bytes", Repeat(component + "/", 16) + "y", ERAR_ECREATE},
  };
  for (const auto format : {mkrar::Format::Rar4, mkrar::Format::Rar5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      TempDir dir;
      mkrar::Options options;
      options.format = format;
      Write(dir / "names.rar", {FileItem(c.name, "x")}, options);
      fs::create_directories(dir / "out");
      const ArchiveRun run = RunArchive(dir / "names.rar", dir / "out");
      ASSERT_EQ(run.files.size(), 1u);
      EXPECT_EQ(run.files[0].code, c.code);
      if (c.code != 0) {
        EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{});
      }
    }
  }
  // 200,000 levels: refused at once, with no folder made.
  TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  Write(dir / "deep.rar", {FileItem(Repeat("d/", 200'000) + "f", "x")}, options);
  fs::create_directories(dir / "out");
  const ArchiveRun run = RunArchive(dir / "deep.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, ERAR_ECREATE);
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{});
}

// A repeated name replaces the earlier file. Names spelled differently in the archive that lead to
// one path are refused at the second, and the first file's content stays.
TEST(EntryLimitsTest, NamesThatMeetOnDiskKeepTheFirstUnlessTheyAreTheSameName) {
  const struct {
    const char* label;
    mkrar::Format format;
    std::string first, second;
    int secondCode;
    std::string kept;
  } cases[] = {
      {"the same name twice", mkrar::Format::Rar5, "a/f", "a/f", 0, "second"},
      {"one name in two folders", mkrar::Format::Rar5, "a/f", "b/f", 0, "second"},
      {"Windows-1252 beside UTF-8", mkrar::Format::Rar4, "caf\xE9", "caf\xC3\xA9", ERAR_ECREATE,
       "first"},
      {"'\\' beside '/'", mkrar::Format::Rar5, "a\\f", "a/f", ERAR_ECREATE, "first"},
      {"a step of '.'", mkrar::Format::Rar5, "a/./f", "a/f", ERAR_ECREATE, "first"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir dir;
    mkrar::Options options;
    options.format = c.format;
    // A file of another folder between them (sorted first in the tree).
    Write(dir / "twice.rar",
          {FileItem(c.first, "first"), FileItem("0/between", "b"), FileItem(c.second, "second")},
          options);
    const ArchiveRun run = RunArchive(dir / "twice.rar", dir / "out");
    ASSERT_EQ(run.files.size(), 3u);
    EXPECT_EQ(run.files[0].code, 0);
    EXPECT_EQ(run.files[1].code, 0);
    EXPECT_EQ(run.files[2].code, c.secondCode);
    const std::vector<std::string> tree = ListTree(dir / "out");
    ASSERT_FALSE(tree.empty());
    // The last path in the tree is the file in question, since "0/between" sorts ahead of it; for
    // "a/f" and "b/f" it is the second one's.
    EXPECT_EQ(ReadFile(dir / "out" / tree.back()), c.kept);
  }
}

TEST(EntryLimitsTest, OneHandleKeepsTheNamesOfTwoDestinationsApart) {
  TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  Write(dir / "two.rar",
        {FileItem("a\\f", "first"), FileItem("a/f", "second"), FileItem("b", "archived"),
         LinkItem("c", "b", mkrar::Item::Kind::FileCopy)},
        options);
  fs::create_directories(dir / "two");
  // Stands where the link "c" would look for its source "b" within "two".
  WriteFile(dir / "two/b", "the user's own");
  // Files go to "one" and "two" by turns: the names one of them got say nothing of the other.
  RunOptions alternate;
  // Even indexes go to "one", odd ones to "two": "a\f" and "b" land in "one", "a/f" and "c" in
  // "two".
  alternate.beforeFile = [&](std::size_t index) { return dir / (index % 2 == 0 ? "one" : "two"); };
  const ArchiveRun run = RunArchive(dir / "two.rar", "", alternate);
  ASSERT_EQ(run.files.size(), 4u);
  EXPECT_EQ(run.files[0].code, 0);
  // The same pair of names is refused within a single folder; here each has a folder to itself, so
  // both succeed.
  EXPECT_EQ(run.files[1].code, 0);
  EXPECT_EQ(run.files[2].code, 0);
  // The archived "b" went to "one", so the copy has no extracted source in "two". It must fail
  // rather than duplicate the user's file, and the listing below shows that no "c" was left.
  EXPECT_EQ(run.files[3].code, ERAR_ECREATE);
  EXPECT_EQ(ReadFile(dir / "one/a/f"), "first");
  EXPECT_EQ(ReadFile(dir / "two/a/f"), "second");
  EXPECT_EQ(ListTree(dir / "two"), (std::vector<std::string>{"a", "a/f", "b"}));
  EXPECT_EQ(ReadFile(dir / "two/b"), "the user's own");
}

}  // namespace
}  // namespace unrar_test
