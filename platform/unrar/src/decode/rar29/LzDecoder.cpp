/*
 * Turns packed bits into literals, matches and filter records. ReadTables has to succeed before
 * Decode runs, since it builds the four Huffman codes that the symbol loop uses. The length table,
 * the old distances and the last match outlive a block, because later tables may be coded as
 * differences and later symbols may refer back to earlier matches; Reset clears them. Bits past
 * the end of the data still decode as zeros, so both readers check Overrun and report BadData.
 */
#include "decode/rar29/LzDecoder.h"

#include <algorithm>

namespace unrar::rar4 {

namespace {

// Slot 9 has base 10 and one extra bit, so it covers 10 and 11; the caller then adds 3 for a new
// match or 2 for a repeated distance.
constexpr std::array<std::uint8_t, 28> kLengthBase{0,  1,  2,  3,   4,   5,   6,   7,  8,  10,
                                                   12, 14, 16, 20,  24,  28,  32,  40, 48, 56,
                                                   64, 80, 96, 112, 128, 160, 192, 224};
constexpr std::array<std::uint8_t, 28> kLengthBits{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,
                                                   2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};
constexpr std::array<std::uint8_t, 8> kShortBase{0, 4, 8, 16, 32, 64, 128, 192};
constexpr std::array<std::uint8_t, 8> kShortBits{2, 2, 3, 4, 5, 6, 6, 6};

constexpr std::array<std::uint8_t, 60> kDistanceBits{
    0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,
    9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18, 18};

// Each base is the running sum of 2^bits of the slots before it.
constexpr std::array<std::uint32_t, 60> kDistanceBase = [] {
  std::array<std::uint32_t, 60> base{};
  std::uint32_t next = 0;
  for (std::size_t slot = 0; slot < base.size(); ++slot) {
    base[slot] = next;
    next += 1u << kDistanceBits[slot];
  }
  return base;
}();

constexpr int kPreCodeSymbols = 20;

}  // namespace

// The zeros carry meaning: a zero distance marks a repeat with no match before it, and a zero last
// length makes symbol 258 copy nothing.
void LzDecoder::Reset() {
  lengths_.fill(0);
  oldDistances_.fill(0);
  lastLength_ = lastDistance_ = 0;
  lowDistanceValue_ = lowDistanceRepeats_ = 0;
  tablesKept_ = false;
}

DecodeResult LzDecoder::ReadTables(BitReader& bits) {
  lowDistanceValue_ = lowDistanceRepeats_ = 0;
  // A 0 bit drops the previous table, so the differences below then count from zero.
  if (bits.Read(1) == 0) lengths_.fill(0);

  std::array<std::uint8_t, kPreCodeSymbols> preLengths{};
  for (int i = 0; i < kPreCodeSymbols;) {
    const std::uint32_t value = bits.Read(4);
    if (value != 15) {
      preLengths[i++] = static_cast<std::uint8_t>(value);
      continue;
    }
    const std::uint32_t zeros = bits.Read(4);
    if (zeros == 0) {
      preLengths[i++] = 15;
    } else {
      // A nibble of 3 after the 15 gives five zero lengths. The bound on i cuts off a run that
      // would pass the last pre-code symbol.
      for (std::uint32_t n = zeros + 2; n != 0 && i < kPreCodeSymbols; --n) preLengths[i++] = 0;
    }
  }
  HuffmanCode preCode;
  if (!preCode.Build(preLengths)) return DecodeResult::BadData;

  // The new lengths go to a separate array because lengths_ must still hold the old values while
  // the differences are resolved.
  std::array<std::uint8_t, kTableSize> next{};
  for (std::size_t i = 0; i < kTableSize;) {
    const int symbol = preCode.Decode(bits);
    if (symbol < 0 || bits.Overrun()) return DecodeResult::BadData;
    if (symbol < 16) {
      // The sum wraps modulo 16, so a length can also shrink: old length 14 and symbol 3 give 1.
      next[i] = static_cast<std::uint8_t>((lengths_[i] + symbol) & 15);
      ++i;
      continue;
    }
    std::size_t run;
    std::uint8_t value = 0;
    if (symbol < 18) {
      // Symbols 16 and 17 repeat the length just produced, not a difference, so they need one
      // before them.
      if (i == 0) return DecodeResult::BadData;
      run = symbol == 16 ? 3 + bits.Read(3) : 11 + bits.Read(7);
      value = next[i - 1];
    } else {
      run = symbol == 18 ? 3 + bits.Read(3) : 11 + bits.Read(7);
    }
    // The table has 404 entries; a run of 11 starting at entry 400 is cut to 4.
    run = std::min(run, kTableSize - i);
    std::fill_n(next.begin() + static_cast<std::ptrdiff_t>(i), run, value);
    i += run;
  }
  if (bits.Overrun()) return DecodeResult::BadData;
  lengths_ = next;

  const std::span<const std::uint8_t> all(lengths_);
  // The slices follow the order of the packed table, and the repeat code takes what remains.
  const bool built =
      main_.Build(all.subspan(0, kMainSymbols)) &&
      distance_.Build(all.subspan(kMainSymbols, kDistanceSymbols)) &&
      lowDistance_.Build(all.subspan(kMainSymbols + kDistanceSymbols, kLowDistanceSymbols)) &&
      repeat_.Build(all.subspan(kMainSymbols + kDistanceSymbols + kLowDistanceSymbols));
  if (!built) return DecodeResult::BadData;
  tablesKept_ = true;
  return DecodeResult::Ok;
}

// Keeps the newest distance first; the fourth oldest drops out.
void LzDecoder::PushDistance(std::uint32_t distance) {
  oldDistances_[3] = oldDistances_[2];
  oldDistances_[2] = oldDistances_[1];
  oldDistances_[1] = oldDistances_[0];
  oldDistances_[0] = distance;
}

// A valid distance is at least 1, which leaves 0 free as the error value. Slot 12 has base 64 and
// 5 extra bits: with a high bit of 1 and a low symbol of 5 the distance is 65 + 16 + 5 = 86.
std::uint32_t LzDecoder::ReadLongDistance(BitReader& bits, int slot) {
  std::uint32_t distance = kDistanceBase[slot] + 1;
  const int extra = kDistanceBits[slot];
  // Slots below 10 have at most 3 extra bits and read them directly. From slot 10 on, the lowest
  // four bits come from their own Huffman code.
  if (slot < 10) return distance + bits.Read(extra);
  if (extra > 4) distance += bits.Read(extra - 4) << 4;
  if (lowDistanceRepeats_ > 0) {
    --lowDistanceRepeats_;
    return distance + lowDistanceValue_;
  }
  const int low = lowDistance_.Decode(bits);
  if (low < 0) return 0;
  // Symbol 16 reuses the previous low value for this distance and for the next 15 that need one,
  // without reading further low symbols.
  if (low == 16) {
    lowDistanceRepeats_ = 15;
    return distance + lowDistanceValue_;
  }
  lowDistanceValue_ = static_cast<std::uint32_t>(low);
  return distance + lowDistanceValue_;
}

void LzDecoder::ReadTrailingEndMarker(BitReader& bits) {
  constexpr int kEndSymbol = 256;
  // The marker takes its code plus two flag bits. If the table gives symbol 256 no code, there is
  // nothing to look for and tablesKept_ stays as it was.
  const int length = lengths_[kEndSymbol];
  // Padding of zero bits cannot fake the marker's "new tables" bit.
  if (length == 0 || !bits.HasDataBits(length + 2)) return;
  if (main_.Decode(bits) == kEndSymbol && bits.Read(1) == 0) tablesKept_ = bits.Read(1) == 0;
}

DecodeResult LzDecoder::ReadFilter(BitReader& bits, const Window& window, FilterQueue& filters) {
  const bool read = FilterQueue::ReadRecord(
      [&bits] { return bits.Overrun() ? -1 : static_cast<int>(bits.Read(8)); }, record_);
  // The reader callback only notices an overrun before a byte, so this check catches a last byte
  // that ran into the padding.
  if (!read || bits.Overrun()) return DecodeResult::BadData;
  return filters.Define(record_, window.Position());
}

DecodeResult LzDecoder::Decode(BitReader& bits, Window& window, FilterQueue& filters,
                               std::uint64_t limit, BlockEnd& end) {
  end = BlockEnd::Limit;
  // The limit is tested between symbols only, so a match is passed to the window at full length
  // even when fewer bytes remain before the limit.
  while (window.Position() < limit) {
    if (bits.Overrun()) return DecodeResult::BadData;
    const int symbol = main_.Decode(bits);
    if (symbol < 256) {
      if (symbol < 0) return DecodeResult::BadData;
      window.Put(static_cast<std::uint8_t>(symbol));
      continue;
    }
    if (symbol >= 271) {
      const int slot = symbol - 271;
      std::uint32_t length = kLengthBase[slot] + 3u + bits.Read(kLengthBits[slot]);
      const int distanceSlot = distance_.Decode(bits);
      if (distanceSlot < 0) return DecodeResult::BadData;
      const std::uint32_t distance = ReadLongDistance(bits, distanceSlot);
      if (distance == 0) return DecodeResult::BadData;
      // Far matches get a longer length than the one coded: one more from 0x2000, two more from
      // 0x40000.
      if (distance >= 0x2000) {
        ++length;
        if (distance >= 0x40000) ++length;
      }
      PushDistance(distance);
      lastLength_ = length;
      lastDistance_ = distance;
      window.CopyMatch(distance, length);
    } else if (symbol >= 263) {
      const int slot = symbol - 263;
      // Symbol 265 is slot 2, with base 8 and 3 bits, and gives distances 9 to 16.
      const std::uint32_t distance = kShortBase[slot] + 1u + bits.Read(kShortBits[slot]);
      PushDistance(distance);
      lastLength_ = 2;
      lastDistance_ = distance;
      window.CopyMatch(distance, 2);
    } else if (symbol >= 259) {
      const int index = symbol - 259;
      const std::uint32_t distance = oldDistances_[index];
      // Moves the chosen distance to the front: index 2 turns a, b, c, d into c, a, b, d. Unlike
      // PushDistance, this loses no entry.
      for (int i = index; i > 0; --i) oldDistances_[i] = oldDistances_[i - 1];
      oldDistances_[0] = distance;
      const int slot = repeat_.Decode(bits);
      if (slot < 0) return DecodeResult::BadData;
      const std::uint32_t length = kLengthBase[slot] + 2u + bits.Read(kLengthBits[slot]);
      lastLength_ = length;
      lastDistance_ = distance;
      // A repeat before any match has distance 0: only damaged data asks for it.
      if (distance == 0) return DecodeResult::BadData;
      window.CopyMatch(distance, length);
    } else if (symbol == 258) {
      // Repeats the last match whole and leaves the order of the old distances alone.
      if (lastLength_ != 0) window.CopyMatch(lastDistance_, lastLength_);
    } else if (symbol == 257) {
      const DecodeResult result = ReadFilter(bits, window, filters);
      if (result != DecodeResult::Ok) return result;
    } else {
      // A 1 bit announces a new block. After a 0 bit, a second bit says whether the tables stay
      // valid for the next file.
      if (bits.Read(1) == 1) {
        end = BlockEnd::NewBlock;
      } else {
        tablesKept_ = bits.Read(1) == 0;
        end = BlockEnd::EndOfData;
      }
      return bits.Overrun() ? DecodeResult::BadData : DecodeResult::Ok;
    }
  }
  return bits.Overrun() ? DecodeResult::BadData : DecodeResult::Ok;
}

}  // namespace unrar::rar4
