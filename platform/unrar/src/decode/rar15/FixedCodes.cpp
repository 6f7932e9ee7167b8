/*
 * Builds the constant code tables of the RAR 1.5 decoder once and hands out one shared copy. The
 * Huffman codes are written as runs of equal code lengths, while the short selector codes are
 * spelled out as bit strings and expanded into a direct lookup by the next 8 bits.
 */
#include "decode/rar15/FixedCodes.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace unrar::rar4 {

namespace {

struct Run {
  int count;
  std::uint8_t length;
};

// A run's place in the list decides which symbols it covers: {2, 2}, {1, 3} gives symbols 0 and 1
// two bits and symbol 2 three. The counts must therefore add up to the size of the alphabet, 256
// for the first two codes in MakeCodes and 257 for the five after them.
HuffmanCode CanonicalCode(std::initializer_list<Run> runs) {
  std::vector<std::uint8_t> lengths;
  for (const Run& run : runs) lengths.insert(lengths.end(), run.count, run.length);
  HuffmanCode code;
  code.Build(lengths);
  return code;
}

FixedCodes MakeCodes() {
  return FixedCodes{
      CanonicalCode(
          {{2, 2}, {1, 3}, {2, 4}, {2, 5}, {4, 6}, {5, 7}, {4, 8}, {4, 9}, {8, 10}, {224, 12}}),
      CanonicalCode(
          {{5, 3}, {2, 4}, {2, 5}, {4, 6}, {5, 7}, {4, 8}, {4, 9}, {8, 10}, {2, 11}, {220, 12}}),
      {CanonicalCode({{8, 4}, {8, 5}, {8, 6}, {9, 7}, {224, 12}}),
       CanonicalCode({{4, 5}, {40, 6}, {16, 7}, {16, 8}, {4, 9}, {47, 11}, {130, 12}}),
       CanonicalCode({{2, 5}, {5, 6}, {46, 7}, {64, 8}, {116, 9}, {24, 10}}),
       CanonicalCode({{2, 6}, {14, 7}, {202, 8}, {33, 9}, {6, 10}}),
       CanonicalCode({{255, 8}, {2, 9}})},
      {SelectorCode({"0", "1010", "1101", "1110", "11110", "111110", "1111110", "11111110",
                     "11111111", "1100", "1000", "10010", "100110", "100111", "1011"}),
       SelectorCode({"0", "101", "1101", "1110", "11110", "111110", "1111110", "11111110",
                     "11111111", "1100", "1000", "10010", "100110", "100111", ""}),
       SelectorCode({"00", "010", "011", "1010", "1101", "1110", "11110", "111110", "111111",
                     "1100", "1000", "10010", "100110", "100111", "1011"}),
       SelectorCode({"00", "010", "011", "101", "1101", "1110", "11110", "111110", "111111", "1100",
                     "1000", "10010", "100110", "100111", ""})}};
}

}  // namespace

SelectorCode::SelectorCode(const std::array<const char*, 15>& codes) {
  for (std::size_t symbol = 0; symbol < codes.size(); ++symbol) {
    const auto length = static_cast<std::uint32_t>(std::strlen(codes[symbol]));
    // An empty string leaves its symbol without a code; without this skip it would claim all 256
    // entries.
    if (length == 0) continue;
    std::uint32_t prefix = 0;
    for (std::uint32_t i = 0; i < length; ++i) prefix = prefix << 1 | (codes[symbol][i] == '1');
    // Every index that starts with the code maps to its symbol: "1010" is 10, shifted to 160, and
    // fills entries 160 to 175. Codes must be at most 8 bits long, and none may be the start of
    // another, or a later symbol would overwrite an earlier one.
    const std::uint32_t first = prefix << (8 - length);
    for (std::uint32_t k = 0; k < (1u << (8 - length)); ++k) {
      table_[first + k] =
          Entry{static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(length)};
    }
  }
}

const FixedCodes& Rar15Codes() {
  // Built on the first call, which C++ makes safe across threads; the reference stays valid until
  // static objects are destroyed at exit.
  static const FixedCodes codes = MakeCodes();
  return codes;
}

}  // namespace unrar::rar4
