/*
 * Walks the bytes once, handing the coder a literal or a match at each step. Each position passed,
 * also inside a match, is inserted into the finder, so later matches can start there.
 */
#include "LzParse.h"

namespace mkrar::compress {

void GreedyParse(MatchFinder& finder, std::size_t begin, LzCoder& coder) {
  const std::size_t end = finder.Size();
  for (std::size_t pos = begin; pos < end;) {
    Match best;
    for (std::uint32_t distance : coder.Recent()) {
      const unsigned length = finder.LengthAt(pos, distance, kMaxMatch);
      if (length > best.length && coder.Codable(length, distance)) best = {length, distance};
    }
    const Match found = finder.Longest(pos, kMaxMatch);
    // A recent distance is worth a byte less of match.
    if (found.length > best.length + 1 && coder.Codable(found.length, found.distance)) best = found;
    if (best.length < 2) {
      coder.Literal(finder.At(pos));
      finder.Insert(pos++);
      continue;
    }
    coder.Copy(best.length, best.distance);
    for (const std::size_t stop = pos + best.length; pos < stop;) finder.Insert(pos++);
  }
}

}  // namespace mkrar::compress
