/*
 * Code lengths arrive in two stages: 4-bit lengths build a pre-code, whose symbols fill one
 * run-length-packed array that is then cut into the four codes.
 */
#include "decode/rar50/Tables.h"

#include <algorithm>
#include <array>
#include <span>

namespace unrar::rar5 {

namespace {

constexpr int kPrecodeSymbols = 20;

bool ReadPrecode(BlockBits& bits, rar4::HuffmanCode& precode) {
  std::array<std::uint8_t, kPrecodeSymbols> lengths{};
  for (int i = 0; i < kPrecodeSymbols;) {
    const auto length = static_cast<std::uint8_t>(bits.Read(4));
    if (length != 15) {
      lengths[i++] = length;
      continue;
    }
    const std::uint32_t zeros = bits.Read(4);
    // A 15 is an escape: followed by 0 it is a real length of 15, followed by 4 it skips 6
    // entries, which stay zero from the initialiser.
    if (zeros == 0) {
      lengths[i++] = 15;
    } else {
      i = std::min<int>(kPrecodeSymbols, i + static_cast<int>(zeros) + 2);
    }
  }
  return !bits.Overrun() && precode.Build(lengths);
}

}  // namespace

bool ReadTables(BlockBits& bits, int distanceSymbols, Codes& codes) {
  rar4::HuffmanCode precode;
  if (!ReadPrecode(bits, precode)) return false;

  const int total = kMainSymbols + distanceSymbols + kLowDistanceSymbols + kLengthSymbols;
  // Sized for the wide alphabet (446 lengths), so `distanceSymbols` must not exceed 80.
  std::array<std::uint8_t,
             kMainSymbols + kWideDistanceSymbols + kLowDistanceSymbols + kLengthSymbols>
      lengths{};
  for (int i = 0; i < total;) {
    if (bits.Overrun()) return false;
    const int symbol = precode.Decode(bits);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[i++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    // 16 and 17 repeat the previous length, 18 and 19 write zeros; runs are 3 to 10 or 11 to 138
    // long.
    const bool repeat = symbol == 16 || symbol == 17;
    if (repeat && i == 0) return false;
    const bool shortRun = symbol == 16 || symbol == 18;
    const int run =
        shortRun ? 3 + static_cast<int>(bits.Read(3)) : 11 + static_cast<int>(bits.Read(7));
    const std::uint8_t value = repeat ? lengths[i - 1] : 0;
    // A run may cross from one alphabet into the next, but is cut at the end of the last.
    const int end = std::min(total, i + run);
    std::fill(lengths.begin() + i, lengths.begin() + end, value);
    i = end;
  }
  if (bits.Overrun()) return false;

  const std::span<const std::uint8_t> all(lengths.data(), static_cast<std::size_t>(total));
  std::size_t at = 0;
  auto next = [&](int count) {
    const auto slice = all.subspan(at, static_cast<std::size_t>(count));
    at += static_cast<std::size_t>(count);
    return slice;
  };
  // `next` advances `at`, so the calls must keep the array's order, which && guarantees; a failed
  // build leaves the later codes untouched.
  return codes.main.Build(next(kMainSymbols)) && codes.distance.Build(next(distanceSymbols)) &&
         codes.lowDistance.Build(next(kLowDistanceSymbols)) &&
         codes.length.Build(next(kLengthSymbols));
}

}  // namespace unrar::rar5
