// Malformed metadata that other readers accept and that costs nothing in safety: read it
// as they do instead of failing the archive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

void PutLe(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// An archive of one small file, as mkrar writes it.
std::string OneFileArchive(const TempDir& dir, mkrar::Format format) {
  mkrar::Item item = FileItem("a.txt", "lenient");
  item.mtime = 1'234'567'890;
  mkrar::Options options;
  options.format = format;
  Write(dir / "mkrar.rar", {item}, options);
  return ReadFile(dir / "mkrar.rar");
}

// The archive reads whole: its one file, then its end.
void ExpectTheFileAndTheEnd(const fs::path& archive, const fs::path& out) {
  const ArchiveRun run = RunArchive(archive, out);
  EXPECT_EQ(run.openResult, 0);
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, 0);
  EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);
  EXPECT_EQ(ReadFile(out / "a.txt"), "lenient");
}

TEST(LenientMetadataTest, Rar5EndBlockWithoutItsFlagsEndsTheArchive) {
  TempDir dir;
  std::string archive = OneFileArchive(dir, mkrar::Format::Rar5);
  // mkrar's end block: CRC32, size 3, type 5, header flags 0, end flags 0. Drop the end flags.
  ASSERT_EQ(archive.substr(archive.size() - 4), std::string("\x03\x05\x00\x00", 4));
  archive.resize(archive.size() - 8);
  std::string header("\x02\x05\x00", 3);
  std::string crc(4, '\0');
  PutLe(crc, 0, Crc32(header), 4);
  WriteFile(dir / "short_end.rar", archive + crc + header);

  ExpectTheFileAndTheEnd(dir / "short_end.rar", dir / "out");
}

TEST(LenientMetadataTest, Rar4ExtendedTimeFlagWithoutTheFieldReadsWithoutTheTimes) {
  TempDir dir;
  std::string archive = OneFileArchive(dir, mkrar::Format::Rar4);
  // Marker (7 bytes) and main header (13), then the file header: HEAD_CRC, HEAD_TYPE,
  // HEAD_FLAGS, HEAD_SIZE. Set the extended-time flag; the header holds no room for it.
  const std::size_t file = 20;
  ASSERT_EQ(static_cast<std::uint8_t>(archive[file + 2]), 0x74);
  const auto flags = static_cast<std::uint16_t>(static_cast<std::uint8_t>(archive[file + 3]) |
                                                static_cast<std::uint8_t>(archive[file + 4]) << 8);
  PutLe(archive, file + 3, flags | 0x1000, 2);
  const std::size_t size = static_cast<std::uint8_t>(archive[file + 5]) |
                           static_cast<std::uint8_t>(archive[file + 6]) << 8;
  PutLe(archive, file, Crc32(archive.substr(file + 2, size - 2)) & 0xFFFF, 2);
  WriteFile(dir / "short_time.rar", archive);

  ExpectTheFileAndTheEnd(dir / "short_time.rar", dir / "out");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out/a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1'234'567'890) << "the header's own time";
}

}  // namespace
}  // namespace unrar_test
