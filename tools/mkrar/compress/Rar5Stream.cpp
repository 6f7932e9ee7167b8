/*
 * Turns one file's bytes at a time into a run of Huffman-coded RAR 5 blocks. PackFile appends the
 * bytes, filtered range by range if asked, to the match finder and lets LazyParse call back
 * Literal and Copy, which queue symbols in the current block. Both go through BeforeToken first,
 * which may end a full block and queue filter definitions. The finder, the recent distances and
 * the last length carry over from file to file, so files must be packed in the order they will be
 * decoded.
 */
#include "Rar5Stream.h"

#include <algorithm>

#include "LengthRuns.h"
#include "Slots.h"

namespace mkrar::compress {

namespace {

// The codes of a block, in the order their lengths are sent.
enum Code : unsigned { kMain = 0, kDistance = 1, kLowDistance = 2, kRepeatLength = 3 };
constexpr unsigned kFilterSymbol = 256;
constexpr unsigned kLastMatch = 257;
constexpr unsigned kFirstRecent = 258;
constexpr unsigned kFirstMatch = 262;
constexpr unsigned kMaxLength = 4097;
constexpr unsigned kNiceLength = 64;
constexpr unsigned kMaxCodeLength = 15;
// Keeps a block's data within its header's three size bytes.
constexpr std::size_t kMaxBlockSymbols = 1 << 20;

// New matches at long distances are sent this much shorter than they are.
unsigned Bonus(std::uint32_t d) { return (d > 0x100) + (d > 0x2000) + (d > 0x40000); }

std::vector<unsigned> CodeSizes(bool version1) { return {306, version1 ? 80u : 64u, 16, 44}; }

}  // namespace

Rar5Stream::Rar5Stream(const Rar5Settings& settings)
    : settings_(settings),
      finder_(settings.maxDistance, settings.matchChain),
      block_(CodeSizes(settings.version1)) {
  // The lower bound matters too: with 0, BeforeToken would find even an empty block full and flush
  // it.
  settings_.blockSymbols = std::clamp<std::size_t>(settings_.blockSymbols, 1, kMaxBlockSymbols);
}

Rar5Packed Rar5Stream::PackFile(std::string_view data,
                                const std::function<void(std::uint64_t)>& progress) {
  // Taken before the data is appended, so that it marks the file's first byte in the stream.
  fileStart_ = pos_ = finder_.Size();
  progress_ = &progress;
  ranges_.clear();
  nextRange_ = 0;
  if (settings_.filter.kind == FilterKind::None) {
    finder_.Append(data);
  } else {
    std::string filtered;
    filtered.reserve(data.size());
    for (std::uint64_t start = 0; start < data.size(); start += settings_.filterLength) {
      const std::size_t length = std::min<std::size_t>(settings_.filterLength, data.size() - start);
      const std::string_view range = data.substr(start, length);
      if (length < kMinFilterLength) {
        filtered.append(range);
        continue;
      }
      // The position is counted from the start of the file, not of the stream.
      filtered += FilterForward(settings_.filter, start, range);
      ranges_.push_back({start, length});
    }
    finder_.Append(filtered);
  }
  LazyParse(finder_, fileStart_, *this, kMaxLength, kNiceLength);
  FlushBlock(true);
  return std::exchange(packed_, {});
}

bool Rar5Stream::Codable(unsigned length, std::uint32_t distance) const {
  if (length < 2 || length > kMaxLength) return false;
  // A recent distance is sent without a length bonus, so length 2 is enough at any distance. A new
  // one must leave a slot value of at least 0: at distance 1,000,000 the bonus is 3, so the
  // shortest match is 5.
  if (std::find(cache_.begin(), cache_.end(), distance) != cache_.end()) return true;
  return distance <= settings_.maxDistance && length >= 2 + Bonus(distance);
}

void Rar5Stream::Literal(std::uint8_t byte) {
  BeforeToken(1);
  block_.Symbol(kMain, byte);
  ++pos_;
}

void Rar5Stream::Copy(unsigned length, std::uint32_t distance) {
  // Must run before pos_ moves, since filter offsets count from the token's start.
  BeforeToken(length);
  pos_ += length;
  if (lastLength_ != 0 && length == lastLength_ && distance == cache_[0]) {
    block_.Symbol(kMain, kLastMatch);
    return;
  }
  const auto recent = std::find(cache_.begin(), cache_.end(), distance);
  if (recent != cache_.end()) {
    block_.Symbol(kMain, kFirstRecent + static_cast<unsigned>(recent - cache_.begin()));
    const SlotValue slot = Rar5LengthSlots().Find(length - 2);
    block_.Symbol(kRepeatLength, slot.slot);
    block_.Bits(slot.extra, slot.extraBits);
    // Moves the found distance to the front: with 10, 20, 30, 40 a match at 30 sends symbol 260
    // and leaves 30, 10, 20, 40.
    std::copy_backward(cache_.begin(), recent, recent + 1);
  } else {
    const SlotValue lengthSlot = Rar5LengthSlots().Find(length - Bonus(distance) - 2);
    block_.Symbol(kMain, kFirstMatch + lengthSlot.slot);
    block_.Bits(lengthSlot.extra, lengthSlot.extraBits);
    // Distance 1000 gives 999, which is slot 19 with 231 in 8 extra bits: 14 goes out as 4 plain
    // bits and the low 7 through its own code.
    const SlotValue slot = Rar5DistanceSlots().Find(distance - 1);
    block_.Symbol(kDistance, slot.slot);
    if (slot.extraBits < 4) {
      block_.Bits(slot.extra, slot.extraBits);
    } else {
      block_.Bits(slot.extra >> 4, slot.extraBits - 4);
      block_.Symbol(kLowDistance, slot.extra & 15);
    }
    std::copy_backward(cache_.begin(), cache_.end() - 1, cache_.end());
  }
  cache_[0] = distance;
  lastLength_ = length;
}

void Rar5Stream::BeforeToken(unsigned length) {
  if (block_.SymbolCount() >= settings_.blockSymbols) FlushBlock(false);
  // A range is defined before any of its bytes is decoded, relative to the file's bytes
  // decoded so far.
  while (nextRange_ < ranges_.size() && fileStart_ + ranges_[nextRange_].start < pos_ + length)
    WriteFilter(ranges_[nextRange_++]);
}

void Rar5Stream::WriteFilter(const Range& range) {
  // A number as 2 bits of byte count minus one, then its bytes, lowest first.
  auto put = [this](std::uint64_t value) {
    unsigned bytes = 1;
    while (bytes < 4 && (value >> (8 * bytes)) != 0) ++bytes;
    block_.Bits(bytes - 1, 2);
    for (unsigned i = 0; i < bytes; ++i) block_.Bits((value >> (8 * i)) & 0xFF, 8);
  };
  block_.Symbol(kMain, kFilterSymbol);
  // Cannot go below zero, as a range is defined at the first token that reaches past its start.
  // With 1,048,570 bytes decoded and a match of 20, a range at 1,048,576 gets offset 6.
  put(range.start - (pos_ - fileStart_));
  put(range.length);
  block_.Bits(static_cast<unsigned>(settings_.filter.kind), 3);
  if (settings_.filter.kind == FilterKind::Delta) block_.Bits(settings_.filter.channels - 1, 5);
}

void Rar5Stream::FlushBlock(bool last) {
  const std::vector<HuffmanCode> codes = block_.BuildCodes(kMaxCodeLength, {});
  BitWriter bits;
  const LengthTable table(codes, Rar29Runs());
  table.WritePreCode(bits);
  table.WriteRuns(bits);
  block_.WriteTo(bits, codes);
  const std::uint64_t bitCount = bits.BitCount();
  const std::string data = bits.Take();
  unsigned sizeBytes = 1;
  while ((data.size() >> (8 * sizeBytes)) != 0) ++sizeBytes;
  // Flags: the last byte's bits in use minus one, the size's bytes minus one, the last block,
  // tables present.
  const auto flags = static_cast<std::uint8_t>((bitCount - 1) % 8 | (sizeBytes - 1) << 3 |
                                               (last ? 0x40 : 0) | 0x80);
  // The check byte is 0x5A XORed with the flags and each size byte, so its place is held until the
  // size is written. For 10,001 bytes (0x2711) and flags 0x88 it is 0xE4.
  std::uint8_t check = 0x5A ^ flags;
  std::string header(1, static_cast<char>(flags));
  header.push_back('\0');
  for (unsigned i = 0; i < sizeBytes; ++i) {
    const auto byte = static_cast<std::uint8_t>(data.size() >> (8 * i));
    check ^= byte;
    header.push_back(static_cast<char>(byte));
  }
  header[1] = static_cast<char>(check);
  packed_.bytes += header;
  packed_.bytes += data;
  packed_.blockEnds.push_back(packed_.bytes.size());
  if (*progress_) (*progress_)(pos_ - fileStart_);
}

}  // namespace mkrar::compress
