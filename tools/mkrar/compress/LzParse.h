// LZ77 parsing shared by the RAR 2.0, 2.9 and 5 encoders: at each position the codable match
// that saves most, the recently used distances counted as cheap and long distances as dear.
#pragma once

#include <array>
#include <cstdint>

#include "MatchFinder.h"

namespace mkrar::compress {

// Longest match the RAR 2.0 and 2.9 parsers offer; every length code of both formats reaches
// it.
constexpr unsigned kMaxMatch = 257;

class LzCoder {
 public:
  virtual ~LzCoder() = default;
  // Distances with cheap codes (0 = none).
  virtual std::array<std::uint32_t, 4> Recent() const = 0;
  virtual bool Codable(unsigned length, std::uint32_t distance) const = 0;
  virtual void Literal(std::uint8_t byte) = 0;
  virtual void Copy(unsigned length, std::uint32_t distance) = 0;
};

// Codes the finder's bytes from `begin` to its end, each match taken as found.
void GreedyParse(MatchFinder& finder, std::size_t begin, LzCoder& coder);

// The same with lazy matching: a match shorter than `niceLength` is put off by a literal when
// the next position has a better one. Matches are at most `maxLength` long.
void LazyParse(MatchFinder& finder, std::size_t begin, LzCoder& coder, unsigned maxLength,
               unsigned niceLength);

}  // namespace mkrar::compress
