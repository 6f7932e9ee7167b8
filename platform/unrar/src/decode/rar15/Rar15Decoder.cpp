/*
 * Turns RAR 1.5 data into bytes in a sliding window. Decode sets up the solid chain and the
 * per-file flags, then DecodeThroughWindow calls Step with a limit. Step reads flag bits, or none
 * in stored mode, and hands over to Literal, LongMatch or ShortMatch. These choose codes by
 * running averages and adaptive tables in State that earlier symbols have changed, so the order of
 * reads and updates is part of the format: one update out of place garbles what follows.
 */
#include "decode/rar15/Rar15Decoder.h"

#include <array>

#include "decode/WindowedFile.h"
#include "decode/rar15/FixedCodes.h"
#include "decode/rar15/RankTable.h"

namespace unrar::rar4 {

namespace {

constexpr std::uint32_t kWindowSize = 0x10000;
// Lookup regroups when it meets a class at or above the limit. No limit exceeds 0xFF, so adding 1
// to an entry cannot carry out of the class byte into the value.
constexpr std::uint32_t kFlagLimit = 0xFF;
constexpr std::uint32_t kLiteralLimit = 0xA1;
constexpr std::uint32_t kOffsetLimit = 0xFF;
constexpr std::uint32_t kLowMaxOffset = 0x2001;
constexpr std::uint32_t kHighMaxOffset = 0x7F00;

}  // namespace

struct Rar15Decoder::State {
  Window window;
  SolidChain chain;
  const FixedCodes& codes = Rar15Codes();

  // The stream's state, kept across the files of a solid archive.
  RankTable flagTable, literalTable, offsetTable;
  std::array<std::uint8_t, 256> shortOffsets{};
  std::uint32_t literalWeight = 0, matchWeight = 0;
  std::uint32_t averageLiteral = 0, averageSelector = 0, averageLength = 0, averageOffset = 0;
  std::uint32_t averageBelowMax = 0;
  std::uint32_t maxOffset = 0;
  bool bugFix = false;
  std::uint32_t literalRun = 0;
  std::uint32_t lastOffset = 0, lastLength = 0;
  std::array<std::uint32_t, 4> recentOffsets{};
  std::uint32_t recentIndex = 0;

  // Reset for every file.
  std::uint32_t flagByte = 0;
  int flagBitsLeft = 0;
  bool storedMode = false;
  std::uint32_t matchRepeats = 0;

  std::uint64_t fileEnd = 0;

  void StartStream();
  DecodeResult Step(BitReader& bits, std::uint64_t limit);
  bool NextFlag(BitReader& bits, bool& flag);
  DecodeResult Literal(BitReader& bits);
  DecodeResult LongMatch(BitReader& bits);
  DecodeResult ShortMatch(BitReader& bits);
  void PushOffset(std::uint32_t offset) { recentOffsets[recentIndex++ & 3] = offset; }
  // k = 1 is the offset pushed last and k = 4 the oldest, in the slot that the next push
  // overwrites.
  std::uint32_t RecentOffset(std::uint32_t k) const { return recentOffsets[(recentIndex - k) & 3]; }
  DecodeResult Copy(std::uint32_t offset, std::uint32_t length);
  DecodeResult CopyAndRemember(std::uint32_t offset, std::uint32_t length) {
    lastOffset = offset;
    lastLength = length;
    return Copy(offset, length);
  }
};

Rar15Decoder::Rar15Decoder() : state_(std::make_unique<State>()) {}
Rar15Decoder::~Rar15Decoder() = default;

DecodeResult Rar15Decoder::Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                                  std::uint32_t /*dictionarySize*/, bool solid) {
  State& s = *state_;
  if (const DecodeResult begun =
          s.chain.BeginFile(solid, s.window, kWindowSize, [&] { s.StartStream(); });
      begun != DecodeResult::Ok) {
    return begun;
  }
  s.flagBitsLeft = 0;
  s.storedMode = false;
  s.matchRepeats = 0;

  BitReader bits(in);
  DecodeResult result = DecodeThroughWindow(s.window, out, unpackedSize,
                                            [&](std::uint64_t limit, std::uint64_t fileEnd) {
                                              // Must be set before Step runs, since Copy clips
                                              // matches to it.
                                              s.fileEnd = fileEnd;
                                              return s.Step(bits, limit);
                                            });
  result = ReadFailureFirst(result, bits);
  s.chain.Finish(result);
  return result;
}

void Rar15Decoder::State::StartStream() {
  // Start keeps the low byte, so index 0 holds 0, index 1 holds 255 and index 255 holds 1.
  flagTable.Start([](std::uint32_t i) { return 256 - i; });
  literalTable.Start([](std::uint32_t i) { return i; });
  offsetTable.Start([](std::uint32_t i) { return i; });
  // Unlike the other two tables, this one starts in eight classes, so a first use moves an entry
  // only to the front of its group of 32: index 40 swaps with 32, not with 0.
  offsetTable.Regroup();
  for (std::uint32_t i = 0; i < 256; ++i) shortOffsets[i] = static_cast<std::uint8_t>(i);
  literalWeight = matchWeight = 0x80;
  averageLiteral = 0x3500;
  averageSelector = averageLength = averageOffset = averageBelowMax = 0;
  maxOffset = kLowMaxOffset;
  bugFix = false;
  literalRun = 0;
  lastOffset = lastLength = 0;
  recentOffsets.fill(0);
  recentIndex = 0;
}

// A flag of 1 picks the likelier of literal and long match, 01 the other one and 00 a short match.
// The limit is tested only between items, so a match may run past it, up to the end of the file.
DecodeResult Rar15Decoder::State::Step(BitReader& bits, std::uint64_t limit) {
  while (window.Position() < limit) {
    // Every pass consumes bits, so damaged data ends here at the latest.
    if (bits.Overrun()) return DecodeResult::BadData;
    DecodeResult result;
    if (storedMode) {
      result = Literal(bits);
    } else {
      // Whether a 1 as the first flag bit means a long match depends on which came more often.
      const bool matchExpected = matchWeight > literalWeight;
      bool flag = false;
      if (!NextFlag(bits, flag)) return DecodeResult::BadData;
      if (flag) {
        result = matchExpected ? LongMatch(bits) : Literal(bits);
      } else {
        if (!NextFlag(bits, flag)) return DecodeResult::BadData;
        if (flag) {
          result = matchExpected ? Literal(bits) : LongMatch(bits);
        } else {
          result = ShortMatch(bits);
        }
      }
    }
    if (result != DecodeResult::Ok) return result;
  }
  return bits.Overrun() ? DecodeResult::BadData : DecodeResult::Ok;
}

bool Rar15Decoder::State::NextFlag(BitReader& bits, bool& flag) {
  if (flagBitsLeft == 0) {
    const int symbol = codes.bytes[2].Decode(bits);
    // Symbol 256 has to be refused here, because Lookup would mask it to index 0.
    if (symbol < 0 || symbol == 256) return false;
    flagByte = flagTable.Lookup(static_cast<std::uint32_t>(symbol), kFlagLimit);
    flagBitsLeft = 8;
  }
  flag = (flagByte & 0x80) != 0;
  flagByte <<= 1;
  --flagBitsLeft;
  return true;
}

DecodeResult Rar15Decoder::State::Literal(BitReader& bits) {
  const std::uint32_t average = averageLiteral;
  const HuffmanCode& code = codes.bytes[average < 0x0E00   ? 0
                                        : average < 0x3600 ? 1
                                        : average < 0x5E00 ? 2
                                        : average < 0x7600 ? 3
                                                           : 4];
  const int symbol = code.Decode(bits);
  if (symbol < 0) return DecodeResult::BadData;
  std::uint32_t index;
  if (storedMode) {
    if (symbol == 0) {
      // In stored mode symbol 0 is an escape. A 1 bit after it ends the mode without output; a 0
      // bit starts a copy of 3 or 4 bytes that leaves the last and recent offsets alone.
      if (bits.Read(1) == 1) {
        storedMode = false;
        literalRun = 0;
        return DecodeResult::Ok;
      }
      const std::uint32_t length = bits.Read(1) == 1 ? 4 : 3;
      const int high = codes.bytes[2].Decode(bits);
      if (high < 0) return DecodeResult::BadData;
      return Copy(static_cast<std::uint32_t>(high) * 32 + bits.Read(5), length);
    }
    index = static_cast<std::uint32_t>(symbol) - 1;
  } else {
    index = static_cast<std::uint32_t>(symbol) & 0xFF;
    // The run is tested before it is counted, so the 17th literal in a row is the first that can
    // switch the mode on, and only once the flag byte is used up. After stored mode NextFlag
    // therefore starts with a new flag byte.
    if (literalRun >= 16 && flagBitsLeft == 0) storedMode = true;
    ++literalRun;
  }
  // A decaying average, scaled by about 256: from 0x3500 (13568), index 10 gives 13578 - 53 =
  // 13525.
  averageLiteral += index;
  averageLiteral -= averageLiteral >> 8;
  literalWeight += 16;
  // Halving the other weight lets the balance follow recent data. From 0x80 each, the eighth
  // literal reaches 256, which sets 0x90 here and drops matchWeight to 0x40.
  if (literalWeight > 0xFF) {
    literalWeight = 0x90;
    matchWeight >>= 1;
  }
  window.Put(literalTable.Lookup(index, kLiteralLimit));
  return DecodeResult::Ok;
}

DecodeResult Rar15Decoder::State::LongMatch(BitReader& bits) {
  literalRun = 0;
  matchWeight += 16;
  if (matchWeight > 0xFF) {
    matchWeight = 0x90;
    literalWeight >>= 1;
  }

  std::uint32_t raw;
  if (averageLength >= 64) {
    const int symbol = (averageLength >= 122 ? codes.lengths2 : codes.lengths1).Decode(bits);
    if (symbol < 0) return DecodeResult::BadData;
    raw = static_cast<std::uint32_t>(symbol);
  } else {
    // For short averages the length is the number of 0 bits before a 1, so 0001 gives 3. Eight 0
    // bits mean that the length follows as a plain byte.
    raw = 0;
    while (raw < 8 && bits.Read(1) == 0) ++raw;
    if (raw == 8) raw = bits.Read(8);
  }

  const int offsetClass = codes.bytes[averageOffset < 0x700    ? 0
                                      : averageOffset < 0x2900 ? 1
                                                               : 2]
                              .Decode(bits);
  if (offsetClass < 0 || offsetClass == 256) return DecodeResult::BadData;
  // The table gives the upper 8 bits and the stream the lower 7, so 0x7FFF is the largest offset.
  // Table value 2 with low bits 5 gives 261.
  const std::uint32_t offset =
      std::uint32_t{offsetTable.Lookup(static_cast<std::uint32_t>(offsetClass), kOffsetLimit)}
          << 7 |
      bits.Read(7);

  std::uint32_t length = raw + 3;
  // This has to use maxOffset as earlier matches left it; the new value below applies from the
  // next match on.
  if (offset >= maxOffset) ++length;
  if (offset <= 256) length += 8;

  const std::uint32_t oldMaxOffset = maxOffset;
  maxOffset = averageBelowMax > 0xB0 || (averageLiteral >= 0x2A00 && averageLength < 0x40)
                  ? kHighMaxOffset
                  : kLowMaxOffset;
  averageLength += raw;
  averageLength -= averageLength >> 5;
  // Averages the index read from the stream, not the table's value, because the index is what the
  // choice of code must fit.
  averageOffset += static_cast<std::uint32_t>(offsetClass);
  averageOffset -= averageOffset >> 8;
  if (raw == 0 && offset <= oldMaxOffset) {
    ++averageBelowMax;
    averageBelowMax -= averageBelowMax >> 8;
  } else if (raw != 1 && raw != 4 && averageBelowMax > 0) {
    --averageBelowMax;
  }

  PushOffset(offset);
  return CopyAndRemember(offset, length);
}

DecodeResult Rar15Decoder::State::ShortMatch(BitReader& bits) {
  literalRun = 0;
  // After two repeat selectors a single bit can stand for another repeat. A 1 leaves the count at
  // 2, so the next short match asks again; a 0 goes on to a normal selector.
  if (matchRepeats == 2) {
    if (bits.Read(1) == 1) return Copy(lastOffset, lastLength);
    matchRepeats = 0;
  }

  const bool high = averageSelector >= 37;
  const int selector = codes.selectors[(high ? 2 : 0) + (bugFix ? 0 : 1)].Decode(bits);
  if (selector < 0) return DecodeResult::BadData;
  const auto kind = static_cast<std::uint32_t>(selector);

  if (kind <= 8) {
    matchRepeats = 0;
    averageSelector += kind;
    averageSelector -= averageSelector >> 4;
    const int symbol = codes.bytes[2].Decode(bits);
    if (symbol < 0) return DecodeResult::BadData;
    const std::uint32_t k = static_cast<std::uint32_t>(symbol) & 0xFF;
    const std::uint32_t offset = shortOffsets[k] + 1u;
    // Each use moves an offset one place forward: in a fresh table k = 5 gives offset 6, which is
    // then found at k = 4.
    if (k > 0) std::swap(shortOffsets[k], shortOffsets[k - 1]);
    PushOffset(offset);
    return CopyAndRemember(offset, kind + 2);
  }
  if (kind == 9) {
    ++matchRepeats;
    return Copy(lastOffset, lastLength);
  }
  matchRepeats = 0;
  if (kind == 14) {
    const int symbol = codes.lengths2.Decode(bits);
    if (symbol < 0) return DecodeResult::BadData;
    const std::uint32_t length = static_cast<std::uint32_t>(symbol) + 5;
    // Covers offsets 0x8000 to 0xFFFF, out of LongMatch's reach. The offset becomes the last one
    // but does not enter the recent offsets.
    return CopyAndRemember(bits.Read(15) + 0x8000, length);
  }
  const std::uint32_t offset = RecentOffset(kind - 9);
  const int symbol = codes.lengths1.Decode(bits);
  if (symbol < 0) return DecodeResult::BadData;
  std::uint32_t length = static_cast<std::uint32_t>(symbol) + 2;
  // This one combination is a switch, not a match: it changes which selector codes are used and
  // puts out nothing.
  if (kind == 10 && length == 257) {
    bugFix = !bugFix;
    return DecodeResult::Ok;
  }
  if (offset > 256) ++length;
  if (offset >= maxOffset) ++length;
  PushOffset(offset);
  return CopyAndRemember(offset, length);
}

DecodeResult Rar15Decoder::State::Copy(std::uint32_t offset, std::uint32_t length) {
  // No encoder refers to the byte being written: an offset of 0 is damage.
  if (offset == 0 && length != 0) return DecodeResult::BadData;
  // The last match may be longer than the file: with 4 bytes left, a match of 10 copies 4. The
  // callers store the unclipped length for later repeats.
  const std::uint64_t room = fileEnd - window.Position();
  window.CopyMatch(offset, static_cast<std::uint32_t>(std::min<std::uint64_t>(length, room)));
  return DecodeResult::Ok;
}

}  // namespace unrar::rar4
