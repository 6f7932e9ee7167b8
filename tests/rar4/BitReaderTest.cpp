/*
 * Checks bit order, lookahead past the end, alignment and error reporting by reading short
 * in-memory sources whose bits are known.
 */
#include <gtest/gtest.h>

#include "MemoryStreams.h"
#include "decode/rar29/BitReader.h"

namespace {

using rar4_test::MemorySource;
using unrar::rar4::BitReader;

TEST(BitReader, ReadsMostSignificantBitFirstAcrossSourceChunks) {
  std::vector<std::uint8_t> data(100);
  // 37 is odd, so the 100 bytes all differ and a misplaced read shows up.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 37 + 11);
  // Field widths that cross bytes, refills and the 3-byte reads of the source.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1 << 16}}) {
    MemorySource source(data, chunk);
    BitReader bits(source);
    std::size_t bit = 0;
    // Widths run from 1 to 32 and start again. One round takes 528 bits and widths 1 to 22 another
    // 253; at bit 781 a 23-bit field would pass 800, so the loop ends without an overrun.
    for (int width = 1; bit + static_cast<std::size_t>(width) <= data.size() * 8;
         width = width % 32 + 1) {
      std::uint32_t expected = 0;
      for (int i = 0; i < width; ++i, ++bit) {
        expected = (expected << 1) | ((data[bit / 8] >> (7 - bit % 8)) & 1);
      }
      ASSERT_EQ(bits.Read(width), expected) << "chunk " << chunk << " bit " << bit;
    }
    EXPECT_FALSE(bits.Overrun());
  }
}

TEST(BitReader, PeekingPastTheEndGivesZerosAndOnlyConsumingThemIsAnOverrun) {
  MemorySource source({0xFF, 0x80});
  BitReader bits(source);
  EXPECT_EQ(bits.Peek(16), 0xFF80u);
  EXPECT_EQ(bits.Peek(24), 0xFF8000u);
  bits.Skip(16);
  EXPECT_FALSE(bits.Overrun());
  EXPECT_EQ(bits.Read(1), 0u);
  EXPECT_TRUE(bits.Overrun());
  EXPECT_FALSE(bits.ReadFailed());
}

TEST(BitReader, AlignsToTheNextByte) {
  MemorySource source({0xA5, 0x3C});
  BitReader bits(source);
  // 0xA5 is 10100101: the read takes 101 and the alignment drops 00101. The second alignment is
  // already on a boundary and must consume nothing.
  EXPECT_EQ(bits.Read(3), 0b101u);
  bits.AlignToByte();
  EXPECT_EQ(bits.Read(8), 0x3Cu);
  bits.AlignToByte();
  EXPECT_FALSE(bits.Overrun());
}

TEST(BitReader, ReportsASourceReadError) {
  MemorySource source({0x12}, 1 << 16, /*failAtEnd=*/true);
  BitReader bits(source);
  EXPECT_EQ(bits.Read(8), 0x12u);
  EXPECT_TRUE(bits.ReadFailed());
}

}  // namespace
