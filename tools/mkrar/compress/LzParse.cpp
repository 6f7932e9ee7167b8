#include "LzParse.h"

#include <bit>

namespace mkrar::compress {

namespace {

struct Candidate {
  Match match;
  // Roughly what the match saves: four per byte, less the distance's bits (a recent one costs
  // about two); 0 for none.
  int score = 0;
};

int Score(unsigned length, int distanceBits) { return 4 * static_cast<int>(length) - distanceBits; }

// The codable match at `pos` that saves most.
Candidate Best(const MatchFinder& finder, std::size_t pos, const LzCoder& coder,
               unsigned maxLength) {
  Candidate best;
  for (std::uint32_t distance : coder.Recent()) {
    const unsigned length = finder.LengthAt(pos, distance, maxLength);
    if (length >= 2 && Score(length, 2) > best.score && coder.Codable(length, distance))
      best = {{length, distance}, Score(length, 2)};
  }
  const Match found = finder.Longest(pos, maxLength);
  const int score = Score(found.length, std::bit_width(found.distance));
  if (found.length >= 2 && score > best.score && coder.Codable(found.length, found.distance))
    best = {found, score};
  return best;
}

}  // namespace

void GreedyParse(MatchFinder& finder, std::size_t begin, LzCoder& coder) {
  const std::size_t end = finder.Size();
  for (std::size_t pos = begin; pos < end;) {
    const Match best = Best(finder, pos, coder, kMaxMatch).match;
    if (best.length == 0) {
      coder.Literal(finder.At(pos));
      finder.Insert(pos++);
      continue;
    }
    coder.Copy(best.length, best.distance);
    for (const std::size_t stop = pos + best.length; pos < stop;) finder.Insert(pos++);
  }
}

void LazyParse(MatchFinder& finder, std::size_t begin, LzCoder& coder, unsigned maxLength,
               unsigned niceLength) {
  const std::size_t end = finder.Size();
  std::size_t pos = begin;
  Candidate current = pos < end ? Best(finder, pos, coder, maxLength) : Candidate{};
  while (pos < end) {
    finder.Insert(pos);
    if (current.match.length == 0) {
      coder.Literal(finder.At(pos++));
      if (pos < end) current = Best(finder, pos, coder, maxLength);
      continue;
    }
    if (current.match.length < niceLength && pos + 1 < end) {
      // A literal leaves the recent distances alone, so the next position's best stays valid.
      // It must save more than the literal costs beyond what the current match saves.
      const Candidate next = Best(finder, pos + 1, coder, maxLength);
      if (next.score > current.score + 2) {
        coder.Literal(finder.At(pos++));
        current = next;
        continue;
      }
    }
    coder.Copy(current.match.length, current.match.distance);
    for (const std::size_t stop = pos + current.match.length; ++pos < stop;) finder.Insert(pos);
    if (pos < end) current = Best(finder, pos, coder, maxLength);
  }
}

}  // namespace mkrar::compress
