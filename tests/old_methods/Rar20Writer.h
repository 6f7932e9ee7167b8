// Writes RAR 2.0 streams for the tests from high-level steps (literals, matches by offset and
// length, table reads, audio symbols) and keeps the bytes the LZ steps stand for, so that a
// test knows what a decoder must produce. Audio bytes depend on the predictor, which this
// writer does not model: tests of audio compare against libunarr or against another decode.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "BitWriter.h"
#include "CanonicalCode.h"

namespace old_methods_test {

class Rar20Writer {
 public:
  // Complete codes over every symbol of each table, so any step can be written.
  static std::vector<std::uint8_t> LzLengths() {
    return RunLengths({{214, 8}, {84, 9}, {16, 5}, {32, 6}, {4, 4}, {24, 5}});
  }
  static std::vector<std::uint8_t> AudioLengths(int channels) {
    std::vector<std::uint8_t> lengths;
    for (int k = 0; k < channels; ++k) {
      // A different code for each channel, so mixing them up shows.
      const auto one = k % 2 == 0 ? RunLengths({{255, 8}, {2, 9}}) : RunLengths({{2, 9}, {255, 8}});
      lengths.insert(lengths.end(), one.begin(), one.end());
    }
    return lengths;
  }

  // A table read for an LZ block, ending the current block (with symbol 269, or 256 in an
  // audio block) unless it is the stream's first. With `asChanges` the lengths are coded as
  // changes to the previous ones, and each code's lengths are rotated by one symbol so that
  // the changes are not all zero.
  void LzTables(bool asChanges = false) {
    EndBlock();
    std::vector<std::uint8_t> lengths = LzLengths();
    const auto main = lengths.begin() + 298, distance = main + 48;
    if (asChanges) {
      std::rotate(lengths.begin(), lengths.begin() + 1, main);
      std::rotate(main, main + 1, distance);
      std::rotate(distance, distance + 1, lengths.end());
    }
    Tables(false, 0, lengths, asChanges);
    main_ = CanonicalCode({lengths.begin(), main});
    distance_ = CanonicalCode({main, distance});
    length_ = CanonicalCode({distance, lengths.end()});
    audio_ = false;
  }

  // A table read for an audio block of `channels` channels, ending the current block.
  void AudioTables(int channels, bool asChanges = false) {
    EndBlock();
    const std::vector<std::uint8_t> lengths = AudioLengths(channels);
    Tables(true, channels, lengths, asChanges);
    audioCodes_.clear();
    for (int k = 0; k < channels; ++k) {
      audioCodes_.emplace_back(
          std::vector<std::uint8_t>(lengths.begin() + 257 * k, lengths.begin() + 257 * (k + 1)));
    }
    channels_ = channels;
    audio_ = true;
  }

  void Literal(std::uint8_t byte) {
    Main(byte);
    if (unmodelledBytes_ == 0) {
      out_.push_back(byte);
    } else {
      ++unmodelledBytes_;
    }
  }

  // A long match (symbols 270-297), with the length bonuses of far offsets taken off.
  void Match(std::uint32_t offset, std::uint32_t length) {
    std::uint32_t coded = length - 3;
    if (offset >= 0x2000) --coded;
    if (offset >= 0x40000) --coded;
    const int lengthSlot = Slot(kLengthBases, coded);
    Main(270 + lengthSlot);
    bits_.Put(coded - kLengthBases[lengthSlot].base, kLengthBases[lengthSlot].bits);
    const int distanceSlot = Slot(DistanceBases(), offset - 1);
    distance_.Put(bits_, distanceSlot);
    bits_.Put(offset - 1 - DistanceBases()[distanceSlot].base, DistanceBases()[distanceSlot].bits);
    Copy(offset, length);
  }

  // A length-2 match at offset 1-256 (symbols 261-268).
  void ShortMatch(std::uint32_t offset) {
    static constexpr std::array<Base, 8> kShort{
        {{0, 2}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {64, 6}, {128, 6}, {192, 6}}};
    const int slot = Slot(kShort, offset - 1);
    Main(261 + slot);
    bits_.Put(offset - 1 - kShort[slot].base, kShort[slot].bits);
    Copy(offset, 2);
  }

  void RepeatLast() {
    Main(256);
    Copy(lastOffset_, lastLength_);
  }

  // The k-th most recent offset (k = 1-4) with a new length.
  void Recent(int k, std::uint32_t length) {
    const std::uint32_t offset = recent_[(recentIndex_ - k) & 3];
    std::uint32_t coded = length - 2;
    if (offset >= 0x101) --coded;
    if (offset >= 0x2000) --coded;
    if (offset >= 0x40000) --coded;
    const int slot = Slot(kLengthBases, coded);
    Main(257 + k - 1);
    length_.Put(bits_, slot);
    bits_.Put(coded - kLengthBases[slot].base, kLengthBases[slot].bits);
    Copy(offset, length);
  }

  // A main-code symbol with no other effect: for damaged streams.
  void RawMainSymbol(int symbol) { Main(symbol); }

  // An audio symbol (0-255) of the channel whose turn it is.
  void AudioSymbol(std::uint8_t symbol) {
    audioCodes_.at(channel_).Put(bits_, symbol);
    channel_ = (channel_ + 1) % channels_;
    ++unmodelledBytes_;
  }

  // Ends a file of a solid stream: its last byte is filled up with bits it never reads.
  void PadToByte() { bits_.AlignToByte(); }

  const std::vector<std::uint8_t>& Bytes() const { return bits_.Bytes(); }
  // The bytes the steps stand for, as long as no audio symbol was written.
  const std::vector<std::uint8_t>& Expected() const { return out_; }
  // How many bytes the stream decodes to.
  std::size_t Size() const { return out_.size() + unmodelledBytes_; }

 private:
  struct Base {
    std::uint32_t base;
    int bits;
  };
  static constexpr std::array<Base, 28> kLengthBases{
      {{0, 0},  {1, 0},  {2, 0},  {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},  {8, 1},  {10, 1},
       {12, 1}, {14, 1}, {16, 2}, {20, 2},  {24, 2},  {28, 2},  {32, 3},  {40, 3}, {48, 3}, {56, 3},
       {64, 4}, {80, 4}, {96, 4}, {112, 4}, {128, 5}, {160, 5}, {192, 5}, {224, 5}}};

  static const std::array<Base, 48>& DistanceBases() {
    static const std::array<Base, 48> bases = [] {
      std::array<Base, 48> table{};
      std::uint32_t base = 0;
      for (int i = 0; i < 48; ++i) {
        const int bits = i < 4 ? 0 : std::min(i / 2 - 1, 16);
        table[i] = {base, bits};
        base += 1u << bits;
      }
      return table;
    }();
    return bases;
  }

  template <std::size_t N>
  static int Slot(const std::array<Base, N>& bases, std::uint32_t value) {
    for (int i = static_cast<int>(N) - 1; i >= 0; --i) {
      if (bases[i].base <= value) {
        if (value - bases[i].base >= (1u << bases[i].bits)) break;
        return i;
      }
    }
    throw std::invalid_argument("value out of the slots' range");
  }

  void Main(int symbol) {
    if (audio_) throw std::logic_error("an LZ step in an audio block");
    main_.Put(bits_, symbol);
  }
  void EndBlock() {
    if (!started_) return;
    if (audio_) {
      audioCodes_.at(channel_).Put(bits_, 256);
    } else {
      Main(269);
    }
  }

  void Tables(bool audio, int channels, const std::vector<std::uint8_t>& lengths, bool asChanges) {
    started_ = true;
    bits_.Put(audio ? 1 : 0, 1);
    bits_.Put(asChanges ? 1 : 0, 1);
    if (!asChanges) previous_.fill(0);
    if (audio) {
      bits_.Put(channels - 1, 2);
      if (channel_ >= channels) channel_ = 0;
    }
    // Pre-code: symbols 0-15 with 4 bits each, so every length is one 4-bit change.
    for (int i = 0; i < 19; ++i) bits_.Put(i < 16 ? 4 : 0, 4);
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      bits_.Put((lengths[i] - previous_[i]) & 15, 4);
      previous_[i] = lengths[i];
    }
  }

  void Copy(std::uint32_t offset, std::uint32_t length) {
    if (offset == 0 || offset > Size()) throw std::invalid_argument("offset before start");
    if (unmodelledBytes_ == 0) {
      for (std::uint32_t i = 0; i < length; ++i) out_.push_back(out_[out_.size() - offset]);
    } else {
      unmodelledBytes_ += length;  // counted with the bytes that are not modelled
    }
    recent_[recentIndex_++ & 3] = offset;
    lastOffset_ = offset;
    lastLength_ = length;
  }

  rar4_test::BitWriter bits_;
  std::array<std::uint8_t, 1028> previous_{};
  CanonicalCode main_{{}}, distance_{{}}, length_{{}};
  std::vector<CanonicalCode> audioCodes_;
  bool audio_ = false;
  bool started_ = false;
  int channels_ = 1;
  int channel_ = 0;
  std::size_t unmodelledBytes_ = 0;
  std::vector<std::uint8_t> out_;
  std::array<std::uint32_t, 4> recent_{};
  std::uint32_t recentIndex_ = 0;
  std::uint32_t lastOffset_ = 0, lastLength_ = 0;
};

}  // namespace old_methods_test
