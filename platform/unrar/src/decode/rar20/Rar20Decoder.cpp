/*
 * Decodes RAR 2.0 blocks into a 1 MB window. Decode reads the first code tables if the stream has
 * none yet, then DecodeThroughWindow calls Step, which runs DecodeLz or DecodeAudio according to
 * the mode that ReadTables set. Either one stops at the limit or at an end-of-block symbol, upon
 * which Step reads new tables and goes on. Codes, code lengths, predictors and recent offsets live
 * in State, so decoding can stop at a limit and resume.
 */
#include "decode/rar20/Rar20Decoder.h"

#include <array>
#include <span>

#include "decode/WindowedFile.h"
#include "decode/rar20/AudioPredictor.h"
#include "decode/rar29/HuffmanCode.h"

namespace unrar::rar4 {

namespace {

constexpr std::uint32_t kWindowSize = 0x100000;
constexpr std::size_t kMainSymbols = 298;
constexpr std::size_t kDistanceSymbols = 48;
constexpr std::size_t kLengthSymbols = 28;
constexpr std::size_t kLzTableSize = kMainSymbols + kDistanceSymbols + kLengthSymbols;
constexpr std::size_t kAudioSymbols = 257;
constexpr std::size_t kMaxChannels = 4;
constexpr std::size_t kTableSize = kAudioSymbols * kMaxChannels;
constexpr int kPreCodeSymbols = 19;

constexpr int kRepeatLastMatch = 256;  // below it: literals
constexpr int kFirstRecentOffset = 257;
constexpr int kFirstShortMatch = 261;
constexpr int kEndOfBlock = 269;
constexpr int kFirstLongMatch = 270;

struct Slot {
  std::uint32_t base;
  std::uint8_t extraBits;
};

// Each base is the sum of the ranges before it, so the slots cover the lengths without gaps: slots
// 0 to 7 stand for one value each, slot 8 for 8 and 9, slot 9 for 10 and 11.
constexpr std::array<Slot, kLengthSymbols> kLengthSlots = [] {
  std::array<Slot, kLengthSymbols> slots{};
  std::uint32_t base = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto bits = static_cast<std::uint8_t>(i < 8 ? 0 : i / 4 - 1);
    slots[i] = {base, bits};
    base += 1u << bits;
  }
  return slots;
}();

// Extra bits grow by one every two slots and stop at 16, so from slot 34 on each slot spans 65536
// distances.
constexpr std::array<Slot, kDistanceSymbols> kDistanceSlots = [] {
  std::array<Slot, kDistanceSymbols> slots{};
  std::uint32_t base = 0;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const auto bits = static_cast<std::uint8_t>(i < 4 ? 0 : std::min<std::size_t>(i / 2 - 1, 16));
    slots[i] = {base, bits};
    base += 1u << bits;
  }
  return slots;
}();

// Offsets for two-byte matches. With the 1 added in DecodeLz they run from 1 to 256 (192 + 63 +
// 1).
constexpr std::array<Slot, 8> kShortSlots{
    {{0, 2}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 6}, {192, 6}}};

static_assert(kLengthSlots[27].base == 224 && kLengthSlots[27].extraBits == 5);
// The last slot ends at 983040 + 65535 + 1 = 1048576, exactly the window size.
static_assert(kDistanceSlots[35].base == 196608 && kDistanceSlots[47].base == 983040);

}  // namespace

struct Rar20Decoder::State {
  Window window;
  SolidChain chain;

  // The stream's state, kept across the files of a solid archive.
  std::array<std::uint8_t, kTableSize> lengths{};
  HuffmanCode main, distance, length;
  std::array<HuffmanCode, kMaxChannels> audio;
  bool haveCodes = false;
  bool audioMode = false;
  std::uint32_t channels = 1;
  std::uint32_t channel = 0;
  std::array<AudioPredictor, kMaxChannels> predictors;
  std::int32_t channelDelta = 0;
  std::uint32_t lastOffset = 0, lastLength = 0;
  std::array<std::uint32_t, 4> recentOffsets{};
  std::uint32_t recentIndex = 0;

  void StartStream();
  DecodeResult ReadTables(BitReader& bits);
  DecodeResult Step(BitReader& bits, std::uint64_t limit, std::uint64_t fileEnd);
  // How a block decoder's run ended: at the limit, at the end of its block, or on damage.
  enum class BlockEnd { Limit, NewTables, BadData };
  BlockEnd DecodeLz(BitReader& reader, std::uint64_t limit, std::uint64_t fileEnd);
  BlockEnd DecodeAudio(BitReader& reader, std::uint64_t limit);
};

Rar20Decoder::Rar20Decoder() : state_(std::make_unique<State>()) {}
Rar20Decoder::~Rar20Decoder() = default;

DecodeResult Rar20Decoder::Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                                  std::uint32_t /*dictionarySize*/, bool solid) {
  State& s = *state_;
  if (const DecodeResult begun =
          s.chain.BeginFile(solid, s.window, kWindowSize, [&] { s.StartStream(); });
      begun != DecodeResult::Ok) {
    return begun;
  }

  BitReader bits(in);
  DecodeResult result = DecodeResult::Ok;
  // A fresh stream begins with its codes; a continuing one has them, unless every file before
  // it was empty.
  if (!s.haveCodes && unpackedSize != 0) result = s.ReadTables(bits);
  if (result == DecodeResult::Ok) {
    result = DecodeThroughWindow(
        s.window, out, unpackedSize,
        [&](std::uint64_t limit, std::uint64_t fileEnd) { return s.Step(bits, limit, fileEnd); });
  }
  result = ReadFailureFirst(result, bits);
  // Reached after a failed table read too, so the chain is told of every result once BeginFile has
  // succeeded.
  s.chain.Finish(result);
  return result;
}

void Rar20Decoder::State::StartStream() {
  lengths.fill(0);
  haveCodes = false;
  audioMode = false;
  channels = 1;
  channel = 0;
  predictors.fill(AudioPredictor{});
  channelDelta = 0;
  lastOffset = lastLength = 0;
  recentOffsets.fill(0);
  recentIndex = 0;
}

DecodeResult Rar20Decoder::State::ReadTables(BitReader& bits) {
  // Cleared first, so that a read that fails halfway does not leave a mix of old and new codes
  // marked as usable.
  haveCodes = false;
  audioMode = bits.Read(1) == 1;
  // Without this reset the new lengths are changes to the old ones. Both modes share the array, so
  // a table may even build on lengths that the other mode left.
  if (bits.Read(1) == 0) lengths.fill(0);
  std::size_t count = kLzTableSize;
  if (audioMode) {
    channels = bits.Read(2) + 1;
    // The turn passes on to the new block unless that channel no longer exists.
    if (channel >= channels) channel = 0;
    count = kAudioSymbols * channels;
  }

  std::array<std::uint8_t, kPreCodeSymbols> preLengths{};
  for (std::uint8_t& preLength : preLengths) preLength = static_cast<std::uint8_t>(bits.Read(4));
  HuffmanCode preCode;
  if (!preCode.Build(preLengths)) return DecodeResult::BadData;

  for (std::size_t i = 0; i < count;) {
    const int symbol = preCode.Decode(bits);
    if (symbol < 0 || bits.Overrun()) return DecodeResult::BadData;
    if (symbol < 16) {
      // Adds to the old length modulo 16: old length 14 and symbol 5 give 3. The runs below
      // overwrite lengths instead.
      lengths[i] = static_cast<std::uint8_t>((lengths[i] + symbol) & 15);
      ++i;
      continue;
    }
    std::size_t run;
    std::uint8_t value = 0;
    if (symbol == 16) {
      // Symbol 16 repeats the length before it, and the first position has none.
      if (i == 0) return DecodeResult::BadData;
      run = 3 + bits.Read(2);
      value = lengths[i - 1];
    } else {
      // Symbol 17 clears 3 to 10 lengths, symbol 18 clears 11 to 138.
      run = symbol == 17 ? 3 + bits.Read(3) : 11 + bits.Read(7);
    }
    // A run may pass the end of the table; without the clip it could write beyond the array.
    run = std::min(run, count - i);
    std::fill_n(lengths.begin() + static_cast<std::ptrdiff_t>(i), run, value);
    i += run;
  }
  if (bits.Overrun()) return DecodeResult::BadData;

  const std::span<const std::uint8_t> all(lengths);
  // Only the codes of the block's own mode are rebuilt.
  if (audioMode) {
    for (std::uint32_t k = 0; k < channels; ++k) {
      if (!audio[k].Build(all.subspan(kAudioSymbols * k, kAudioSymbols))) {
        return DecodeResult::BadData;
      }
    }
  } else if (!main.Build(all.subspan(0, kMainSymbols)) ||
             !distance.Build(all.subspan(kMainSymbols, kDistanceSymbols)) ||
             !length.Build(all.subspan(kMainSymbols + kDistanceSymbols, kLengthSymbols))) {
    return DecodeResult::BadData;
  }
  haveCodes = true;
  return DecodeResult::Ok;
}

DecodeResult Rar20Decoder::State::Step(BitReader& bits, std::uint64_t limit,
                                       std::uint64_t fileEnd) {
  // Each block decoder returns at the limit, or at its block's end for the next table read.
  while (window.Position() < limit) {
    const BlockEnd end = audioMode ? DecodeAudio(bits, limit) : DecodeLz(bits, limit, fileEnd);
    if (end == BlockEnd::BadData) return DecodeResult::BadData;
    if (end == BlockEnd::NewTables) {
      const DecodeResult result = ReadTables(bits);
      if (result != DecodeResult::Ok) return result;
    }
  }
  return bits.Overrun() ? DecodeResult::BadData : DecodeResult::Ok;
}

Rar20Decoder::State::BlockEnd Rar20Decoder::State::DecodeLz(BitReader& reader, std::uint64_t limit,
                                                            std::uint64_t fileEnd) {
  BitCursor bits(reader);
  // Every pass but a table read (which checks for itself) puts out at least one byte, so the
  // loop ends by the limit even on bits past the end of the data; the caller checks for those
  // once at the end.
  while (window.Position() < limit) {
    const int symbol = main.Decode(bits);
    if (symbol < kRepeatLastMatch) {
      if (symbol < 0) return BlockEnd::BadData;
      window.Put(static_cast<std::uint8_t>(symbol));
      continue;
    }
    std::uint32_t offset;
    std::uint32_t matchLength;
    if (symbol >= kFirstLongMatch) {
      // The index stays in range because the 28 symbols from 270 on end the main alphabet of 298.
      // Symbol 278 is slot 8, so its one extra bit gives length 11 or 12.
      const Slot lengthSlot = kLengthSlots[static_cast<std::size_t>(symbol - kFirstLongMatch)];
      matchLength = lengthSlot.base + bits.Read(lengthSlot.extraBits) + 3;
      const int distanceSymbol = distance.Decode(bits);
      if (distanceSymbol < 0) return BlockEnd::BadData;
      const Slot distanceSlot = kDistanceSlots[static_cast<std::size_t>(distanceSymbol)];
      offset = distanceSlot.base + bits.Read(distanceSlot.extraBits) + 1;
      // Far matches are longer by an implied byte, and from 0x40000 on both tests hold and add
      // two.
      if (offset >= 0x2000) ++matchLength;
      if (offset >= 0x40000) ++matchLength;
    } else if (symbol >= kFirstShortMatch) {
      if (symbol == kEndOfBlock) return BlockEnd::NewTables;
      const Slot slot = kShortSlots[static_cast<std::size_t>(symbol - kFirstShortMatch)];
      offset = slot.base + bits.Read(slot.extraBits) + 1;
      matchLength = 2;
    } else if (symbol >= kFirstRecentOffset) {
      // Symbol 257 means the latest offset and 260 the oldest of the four.
      offset =
          recentOffsets[(recentIndex - static_cast<std::uint32_t>(symbol - kRepeatLastMatch)) & 3];
      const int lengthSymbol = length.Decode(bits);
      if (lengthSymbol < 0) return BlockEnd::BadData;
      const Slot slot = kLengthSlots[static_cast<std::size_t>(lengthSymbol)];
      matchLength = slot.base + bits.Read(slot.extraBits) + 2;
      // The thresholds add up, so an offset of 0x40000 or more lengthens the match by three.
      if (offset >= 0x101) ++matchLength;
      if (offset >= 0x2000) ++matchLength;
      if (offset >= 0x40000) ++matchLength;
    } else {  // kRepeatLastMatch
      // At the start of a stream the last offset is 0, so a repeat with no match before it fails
      // the check below.
      offset = lastOffset;
      matchLength = lastLength;
    }
    // No encoder refers to the byte being written, or further back than the window.
    if (offset == 0 || offset > kWindowSize) return BlockEnd::BadData;
    // Repeats and short matches are pushed as well, so the same offset can fill several of the
    // four places.
    recentOffsets[recentIndex++ & 3] = offset;
    lastOffset = offset;
    lastLength = matchLength;
    // A match may pass the limit but not the end of the file. The stored lastLength stays
    // unclipped, so a repeat in the next solid file has the full length.
    const std::uint64_t room = fileEnd - window.Position();
    window.CopyMatch(offset,
                     static_cast<std::uint32_t>(std::min<std::uint64_t>(matchLength, room)));
  }
  return BlockEnd::Limit;
}

Rar20Decoder::State::BlockEnd Rar20Decoder::State::DecodeAudio(BitReader& reader,
                                                               std::uint64_t limit) {
  BitCursor bits(reader);
  // Bounded by the limit as DecodeLz is.
  while (window.Position() < limit) {
    const int symbol = audio[channel].Decode(bits);
    if (symbol < 0) return BlockEnd::BadData;
    if (symbol == 256) return BlockEnd::NewTables;
    // channelDelta carries the delta of the byte just before, usually another channel's, into this
    // prediction and takes the new one back, so channels must be decoded strictly in turn.
    window.Put(predictors[channel].Decode(static_cast<std::uint32_t>(symbol), channelDelta));
    // Kept in State because a limit or a block's end can fall between the channels of one round.
    if (++channel >= channels) channel = 0;
  }
  return BlockEnd::Limit;
}

}  // namespace unrar::rar4
