/*
 * Checks how HuffmanCode turns code lengths into codes and decodes them from a bit stream. Each
 * test builds a code from a length table, writes bit patterns by hand and compares the decoded
 * symbols. A length of 0 marks a symbol without a code, and a failed decode shows up as -1 in the
 * list.
 */
#include <gtest/gtest.h>

#include "BitWriter.h"
#include "MemoryStreams.h"
#include "decode/rar29/HuffmanCode.h"

namespace {

using rar4_test::BitWriter;
using rar4_test::MemorySource;
using unrar::rar4::BitReader;
using unrar::rar4::HuffmanCode;

// Decodes `count` symbols from the bits written by `write`.
std::vector<int> DecodeAll(const HuffmanCode& code, const BitWriter& writer, int count) {
  MemorySource source(writer.Bytes());
  BitReader bits(source);
  std::vector<int> symbols;
  // One reader serves all symbols, so a Decode that took too many or too few bits would spoil the
  // symbols after it.
  for (int i = 0; i < count; ++i) symbols.push_back(code.Decode(bits));
  return symbols;
}

TEST(HuffmanCode, AssignsCanonicalCodesShortestFirstAndBySymbol) {
  // Lengths 2, 1, 3, 3: symbol 1 = 0, symbol 0 = 10, symbol 2 = 110, symbol 3 = 111.
  HuffmanCode code;
  const std::uint8_t lengths[] = {2, 1, 3, 3};
  ASSERT_TRUE(code.Build(lengths));
  BitWriter writer;
  writer.Put(0b111, 3);
  writer.Put(0b0, 1);
  writer.Put(0b110, 3);
  writer.Put(0b10, 2);
  EXPECT_EQ(DecodeAll(code, writer, 4), (std::vector<int>{3, 1, 2, 0}));
}

TEST(HuffmanCode, DecodesCodesLongerThanTheQuickTable) {
  // Symbol i (0..14) has length i + 1, symbol 15 has length 15: codes 0, 10, 110, ...
  std::vector<std::uint8_t> lengths(16);
  for (int i = 0; i < 15; ++i) lengths[i] = static_cast<std::uint8_t>(i + 1);
  lengths[15] = 15;
  HuffmanCode code;
  ASSERT_TRUE(code.Build(lengths));
  BitWriter writer;
  const std::vector<int> sent{15, 14, 11, 0, 12, 10, 13};
  for (const int symbol : sent) {
    const int length = symbol == 15 ? 15 : symbol + 1;
    // Symbol 3 gives (8 - 1) << 1 = 14, which is 1110 in 4 bits. Symbol 15 shares length 15 with
    // symbol 14 and takes the all-ones code.
    const std::uint32_t value = symbol == 15 ? 0x7FFF : ((1u << symbol) - 1) << 1;
    writer.Put(value, length);
  }
  EXPECT_EQ(DecodeAll(code, writer, static_cast<int>(sent.size())), sent);
}

TEST(HuffmanCode, RejectsOversubscribedLengthsAndFailsOnUnusedPatterns) {
  HuffmanCode code;
  // Only two codes of one bit exist, so three cannot fit.
  const std::uint8_t tooMany[] = {1, 1, 1};
  EXPECT_FALSE(code.Build(tooMany));

  // An incomplete code: 0 and 10 are used, 11 is not.
  const std::uint8_t incomplete[] = {1, 2, 0};
  ASSERT_TRUE(code.Build(incomplete));
  BitWriter writer;
  writer.Put(0b10, 2);
  writer.Put(0b11, 2);
  EXPECT_EQ(DecodeAll(code, writer, 2), (std::vector<int>{1, -1}));

  const std::uint8_t empty[] = {0, 0, 0, 0};
  // A table without any codes still builds; it is decoding that fails, although the writer still
  // holds bits.
  ASSERT_TRUE(code.Build(empty));
  EXPECT_EQ(DecodeAll(code, writer, 1), (std::vector<int>{-1}));
}

}  // namespace
