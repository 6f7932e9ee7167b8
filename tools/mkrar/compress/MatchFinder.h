// Finds earlier occurrences of the bytes at a position of a stream: hash chains over three
// bytes for matches of three or more, and the last place of each byte pair for length two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mkrar::compress {

struct Match {
  unsigned length = 0;         // 0: none
  std::uint32_t distance = 0;  // 1 = the byte before
};

class MatchFinder {
 public:
  // `maxDistance` bounds every match (the decoder's window); `maxChain` bounds the
  // candidates tried per position, trading ratio for speed. The chains take four bytes per
  // byte of the stream, up to the window: a large window costs only what the input needs.
  MatchFinder(std::uint32_t maxDistance, unsigned maxChain);

  // Makes room for a stream of `size` bytes in all, so that appending does not reallocate.
  void Reserve(std::size_t size);
  // Adds the next file's bytes; positions count from the start of the stream (under 4 GiB:
  // throws std::length_error beyond).
  void Append(std::string_view data);
  std::size_t Size() const { return data_.size(); }
  std::uint8_t At(std::size_t pos) const { return static_cast<std::uint8_t>(data_[pos]); }

  // The longest match at `pos` of at most `maxLength` bytes, among positions inserted before.
  // Ties go to the nearest.
  Match Longest(std::size_t pos, unsigned maxLength) const;
  // How many bytes at `pos` equal those `distance` back (at most `maxLength`).
  unsigned LengthAt(std::size_t pos, std::uint32_t distance, unsigned maxLength) const;
  // Makes `pos` a candidate for later positions; call for every position in order.
  void Insert(std::size_t pos);

 private:
  unsigned Hash(std::size_t pos) const;

  std::string data_;
  std::uint32_t maxDistance_;
  unsigned maxChain_;
  std::uint32_t windowMask_;
  std::size_t chainLimit_;  // windowMask_ + 1: the chain's size once the stream is that long
  // Positions plus one, so that 0 means none: by hash of three bytes the latest; by position &
  // windowMask_ the one before it with the same hash (while the stream is shorter than the
  // window, only as long as the stream); by two bytes their latest.
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> chain_;
  std::vector<std::uint32_t> pair_;
};

}  // namespace mkrar::compress
