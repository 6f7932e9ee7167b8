// Hand-made RAR 5 compressed streams for the decoder tests: blocks with their headers, the
// table read's pre-code and code lengths, and symbols with their slots and extra bits. The
// writer also applies each operation to its own copy of the output (byte by byte, as the
// format defines a match), which the test compares with what the decoder gives.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BitWriter.h"
#include "CanonicalCode.h"

namespace rar5_test {

using old_methods_test::CanonicalCode;
using rar4_test::BitWriter;

// The code lengths of one table: every symbol of each code at one length.
struct TableLengths {
  int distanceSymbols = 64;
  std::uint8_t main = 9, distance = 7, lowDistance = 4, length = 6;

  std::vector<std::uint8_t> All() const {
    std::vector<std::uint8_t> all(306, main);
    all.insert(all.end(), static_cast<std::size_t>(distanceSymbols), distance);
    all.insert(all.end(), 16, lowDistance);
    all.insert(all.end(), 44, length);
    return all;
  }
};

// A pre-code that gives every one of its 20 symbols 5 bits.
inline CanonicalCode WritePrecode(BitWriter& bits) {
  for (int i = 0; i < 20; ++i) bits.Put(5, 4);
  return CanonicalCode(std::vector<std::uint8_t>(20, 5));
}

// Writes `lengths` one pre-code symbol each.
inline void WriteTables(BitWriter& bits, const std::vector<std::uint8_t>& lengths) {
  const CanonicalCode precode = WritePrecode(bits);
  for (const std::uint8_t length : lengths) precode.Put(bits, length);
}

// A block: its header, then `data`, of which the first `usedBits` bits belong to the stream.
inline std::vector<std::uint8_t> Block(const std::vector<std::uint8_t>& data,
                                       std::uint64_t usedBits, bool tables, bool last) {
  const std::uint64_t size = data.size();
  int sizeBytes = size < 0x100 ? 1 : size < 0x10000 ? 2 : 3;
  const int lastBits = usedBits == 0 ? 0 : static_cast<int>((usedBits - 1) % 8);
  const auto flags = static_cast<std::uint8_t>(lastBits | (sizeBytes - 1) << 3 | (last ? 0x40 : 0) |
                                               (tables ? 0x80 : 0));
  std::vector<std::uint8_t> block{flags, 0};
  std::uint8_t check = 0x5A ^ flags;
  for (int i = 0; i < sizeBytes; ++i) {
    block.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
    check ^= block.back();
  }
  block[1] = check;
  block.insert(block.end(), data.begin(), data.end());
  return block;
}

class StreamWriter {
 public:
  explicit StreamWriter(TableLengths lengths = {})
      : lengths_(lengths),
        main_(Slice(0, 306)),
        distance_(Slice(306, lengths.distanceSymbols)),
        lowDistance_(Slice(306 + lengths.distanceSymbols, 16)),
        length_(Slice(306 + lengths.distanceSymbols + 16, 44)) {
    StartBlock(true);
  }

  void Literal(std::uint8_t byte) {
    main_.Put(bits_, byte);
    expected_.push_back(byte);
  }
  void Literals(const std::string& text) {
    for (const char c : text) Literal(static_cast<std::uint8_t>(c));
  }

  // A new match of `length` bytes (the bonus of far distances included) `distance` back.
  void Match(std::uint32_t length, std::uint64_t distance) {
    const std::uint32_t bonus = (distance > 0x100) + (distance > 0x2000) + (distance > 0x40000);
    PutLength(main_, 262, length - bonus);
    const auto [slot, extraBits] = DistanceSlot(distance);
    distance_.Put(bits_, slot);
    const std::uint64_t extra = distance - DistanceBase(slot);
    if (extraBits < 4) {
      if (extraBits > 0) bits_.Put(static_cast<std::uint32_t>(extra), extraBits);
    } else {
      const std::uint64_t high = extra >> 4;
      if (extraBits - 4 > 32) bits_.Put(static_cast<std::uint32_t>(high >> 32), extraBits - 36);
      if (extraBits > 4) {
        bits_.Put(static_cast<std::uint32_t>(high), std::min(extraBits - 4, 32));
      }
      lowDistance_.Put(bits_, static_cast<std::size_t>(extra & 15));
    }
    Push(distance);
    Copy(distance, length);
  }
  // A match at repeat distance `index` (0-3).
  void Repeat(int index, std::uint32_t length) {
    main_.Put(bits_, static_cast<std::size_t>(258 + index));
    const std::uint64_t distance = distances_.at(static_cast<std::size_t>(index));
    for (int i = index; i > 0; --i) distances_[static_cast<std::size_t>(i)] = distances_[i - 1];
    distances_[0] = distance;
    PutLength(length_, 0, length);
    Copy(distance, length);
  }
  void RepeatLast() {
    main_.Put(bits_, 257);
    if (lastLength_ != 0) Copy(distances_[0], lastLength_);
  }
  // A filter record over [position + start, + length); the expected output is the caller's.
  void Filter(std::uint32_t start, std::uint32_t length, int type, int channels = 1) {
    main_.Put(bits_, 256);
    PutNumber(start);
    PutNumber(length);
    bits_.Put(static_cast<std::uint32_t>(type), 3);
    if (type == 0) bits_.Put(static_cast<std::uint32_t>(channels - 1), 5);
  }

  // Ends the block: its bytes are appended to the stream; the next one, if any, starts with
  // new tables or keeps these.
  void EndBlock(bool last, bool nextHasTables = false) {
    const auto block = Block(bits_.Bytes(), bits_.BitCount(), blockHasTables_, last);
    stream_.insert(stream_.end(), block.begin(), block.end());
    bits_ = BitWriter();
    if (!last) StartBlock(nextHasTables);
  }

  // Starts the next file of a solid stream: the codes, the repeat distances and the history
  // go on; the stream's bytes start afresh.
  void NextFile(bool tables) {
    stream_.clear();
    bits_ = BitWriter();
    StartBlock(tables);
  }

  BitWriter& bits() { return bits_; }
  const std::vector<std::uint8_t>& stream() const { return stream_; }
  const std::vector<std::uint8_t>& expected() const { return expected_; }
  std::vector<std::uint8_t>& expected() { return expected_; }

  // The slot of `distance` and its number of extra bits.
  static std::pair<int, int> DistanceSlot(std::uint64_t distance) {
    if (distance <= 4) return {static_cast<int>(distance - 1), 0};
    for (int slot = 4;; ++slot) {
      const int extra = slot / 2 - 1;
      if (distance < DistanceBase(slot) + (std::uint64_t{1} << extra)) return {slot, extra};
    }
  }
  static std::uint64_t DistanceBase(int slot) {
    if (slot < 4) return 1 + static_cast<std::uint64_t>(slot);
    return 1 + (std::uint64_t{2u + (slot & 1u)} << (slot / 2 - 1));
  }

 private:
  std::vector<std::uint8_t> Slice(int from, int count) const {
    const auto all = lengths_.All();
    return {all.begin() + from, all.begin() + from + count};
  }
  void StartBlock(bool tables) {
    blockHasTables_ = tables;
    if (tables) WriteTables(bits_, lengths_.All());
  }
  // Writes `length` as slot + extra bits with `code`, whose slot 0 is symbol `first`.
  void PutLength(const CanonicalCode& code, std::size_t first, std::uint32_t length) {
    if (length < 2) throw std::invalid_argument("length");
    for (std::uint32_t slot = 0; slot < 44; ++slot) {
      if (slot < 8) {
        if (length == 2 + slot) return code.Put(bits_, first + slot);
        continue;
      }
      const int extra = static_cast<int>(slot / 4 - 1);
      const std::uint32_t base = 2 + ((4 + (slot & 3)) << extra);
      if (length >= base && length < base + (1u << extra)) {
        code.Put(bits_, first + slot);
        bits_.Put(length - base, extra);
        return;
      }
    }
    throw std::invalid_argument("length");
  }
  void PutNumber(std::uint32_t value) {
    const int bytes = value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x1000000 ? 3 : 4;
    bits_.Put(static_cast<std::uint32_t>(bytes - 1), 2);
    for (int i = 0; i < bytes; ++i) bits_.Put((value >> (8 * i)) & 0xFF, 8);
  }
  void Push(std::uint64_t distance) {
    distances_[3] = distances_[2];
    distances_[2] = distances_[1];
    distances_[1] = distances_[0];
    distances_[0] = distance;
  }
  void Copy(std::uint64_t distance, std::uint32_t length) {
    lastLength_ = length;
    for (std::uint32_t i = 0; i < length; ++i) {
      const std::size_t at = expected_.size();
      expected_.push_back(distance <= at ? expected_[at - distance] : 0);
    }
  }

  TableLengths lengths_;
  CanonicalCode main_, distance_, lowDistance_, length_;
  BitWriter bits_;
  bool blockHasTables_ = true;
  std::vector<std::uint8_t> stream_;
  std::vector<std::uint8_t> expected_;
  std::array<std::uint64_t, 4> distances_{};
  std::uint32_t lastLength_ = 0;
};

}  // namespace rar5_test
