// The library's CRC32 (ISA-L) against zlib's, and a file's checks fed block by block.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "Crc32.h"
#include "extract/Checksum.h"

namespace unrar {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  return bytes;
}

std::uint32_t Zlib(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

// ISA-L takes different code paths by length and alignment (bytes before an aligned start,
// 64-byte folds, a tail); each must give zlib's value, from a fresh start and continued.
TEST(ChecksumTest, Crc32EqualsZlibsAtEverySizeAndAlignment) {
  const auto bytes = Bytes(1024 * 1024 + 100);
  for (const std::size_t size : {0, 1, 15, 16, 63, 64, 65, 255, 256, 4095, 65536, 1024 * 1024}) {
    for (const std::size_t offset : {0, 1, 7, 33}) {
      const std::uint8_t* data = bytes.data() + offset;
      EXPECT_EQ(Crc32(data, size), Zlib(data, size)) << size << " at +" << offset;
      EXPECT_EQ(Crc32(data, size, 0x1234ABCD), Zlib(data, size, 0x1234ABCD))
          << size << " at +" << offset;
    }
  }
}

TEST(ChecksumTest, Crc32OfKnownTexts) {
  const std::string check = "123456789";
  EXPECT_EQ(Crc32(check.data(), check.size()), 0xCBF43926u);  // the polynomial's check value
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

TEST(ChecksumTest, BlocksInAnyCutGiveTheWholeFilesCrc) {
  const auto bytes = Bytes(300'000);
  Entry entry;
  entry.crc = Zlib(bytes.data(), bytes.size());
  for (const std::size_t block : {1, 1000, 65536, 300'000}) {
    Checksum checksum(false);
    for (std::size_t done = 0; done < bytes.size(); done += block) {
      checksum.Update(bytes.data() + done, std::min(block, bytes.size() - done));
    }
    EXPECT_TRUE(checksum.Matches(entry)) << block;
  }
  Checksum shortOne(false);
  shortOne.Update(bytes.data(), bytes.size() - 1);
  EXPECT_FALSE(shortOne.Matches(entry));
}

TEST(ChecksumTest, EachRecordedCheckMustMatch) {
  const auto bytes = Bytes(5000);
  Checksum checksum(true);
  checksum.Update(bytes.data(), bytes.size());
  Entry none;
  EXPECT_TRUE(checksum.Matches(none));  // nothing recorded, nothing to refuse
  Entry wrongCrc;
  wrongCrc.crc = Zlib(bytes.data(), bytes.size()) ^ 1;
  EXPECT_FALSE(checksum.Matches(wrongCrc));
  Entry wrongHash;
  wrongHash.crc = Zlib(bytes.data(), bytes.size());
  wrongHash.blake2sp = std::array<std::uint8_t, 32>{};
  EXPECT_FALSE(checksum.Matches(wrongHash));
}

}  // namespace
}  // namespace unrar
