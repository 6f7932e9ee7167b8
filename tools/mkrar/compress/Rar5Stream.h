// A RAR 5 stream (algorithm version 0, or RAR 7's version 1): lazy LZ77 over the whole window,
// the four recent distances and the last length, a fresh set of Huffman tables in every
// block, and on request one filter over the files' data, range by range. One stream packs
// one file, or all files of a solid archive in turn.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Block.h"
#include "LzParse.h"
#include "MatchFinder.h"
#include "Rar5Filters.h"

namespace mkrar::compress {

struct Rar5Settings {
  std::uint32_t maxDistance = 4 << 20;
  unsigned matchChain = 32;  // candidates tried per position
  bool version1 = false;     // RAR 7's table: 80 distance slots
  std::size_t blockSymbols = 1 << 17;
  Filter filter;
  std::size_t filterLength = 1 << 20;  // each filtered range; decoders accept up to 4 MiB
};

struct Rar5Packed {
  std::string bytes;
  std::vector<std::uint64_t> blockEnds;  // where each block ends in `bytes`
};

class Rar5Stream : private LzCoder {
 public:
  explicit Rar5Stream(const Rar5Settings& settings);

  // Makes room for a stream of `size` bytes in all.
  void Reserve(std::size_t size) { finder_.Reserve(size); }
  // The packed data of the stream's next file; `data` must not be empty. `progress` hears the
  // number of the file's bytes packed so far after each block.
  Rar5Packed PackFile(std::string_view data, const std::function<void(std::uint64_t)>& progress);

 private:
  struct Range {
    std::uint64_t start;  // in the file
    std::uint64_t length;
  };

  std::array<std::uint32_t, 4> Recent() const override { return cache_; }
  bool Codable(unsigned length, std::uint32_t distance) const override;
  void Literal(std::uint8_t byte) override;
  void Copy(unsigned length, std::uint32_t distance) override;

  // Before each token of `length` bytes: ends a full block, and defines the filters whose
  // ranges the token begins to fill.
  void BeforeToken(unsigned length);
  void WriteFilter(const Range& range);
  void FlushBlock(bool last);

  Rar5Settings settings_;
  MatchFinder finder_;
  Block block_;
  std::array<std::uint32_t, 4> cache_{};  // [0] the most recent, as the decoder's
  unsigned lastLength_ = 0;
  // The file being packed: its start in the stream, the stream position reached, its filter
  // ranges not yet defined, and what it has packed so far.
  std::size_t fileStart_ = 0;
  std::size_t pos_ = 0;
  std::vector<Range> ranges_;
  std::size_t nextRange_ = 0;
  Rar5Packed packed_;
  const std::function<void(std::uint64_t)>* progress_ = nullptr;
};

}  // namespace mkrar::compress
