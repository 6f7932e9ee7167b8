#include "Huffman.h"

#include <algorithm>
#include <stdexcept>

namespace mkrar::compress {

namespace {

// One item of a package-merge list: a leaf (a symbol) or a package of two items of the
// list one level below.
struct Node {
  std::uint64_t weight;
  int symbol;  // -1 for a package
};

}  // namespace

std::vector<std::uint8_t> LimitedCodeLengths(std::vector<std::uint64_t> frequencies,
                                             unsigned maxLength) {
  auto used =
      std::count_if(frequencies.begin(), frequencies.end(), [](std::uint64_t f) { return f != 0; });
  for (std::size_t s = 0; used < 2 && s < frequencies.size(); ++s) {
    if (frequencies[s] == 0) {
      frequencies[s] = 1;
      ++used;
    }
  }
  std::vector<Node> leaves;
  for (std::size_t s = 0; s < frequencies.size(); ++s) {
    if (frequencies[s] != 0) leaves.push_back({frequencies[s], static_cast<int>(s)});
  }
  std::stable_sort(leaves.begin(), leaves.end(),
                   [](const Node& a, const Node& b) { return a.weight < b.weight; });
  std::vector<std::uint8_t> lengths(frequencies.size(), 0);
  const std::size_t n = leaves.size();
  if (n < 2) return lengths;  // fewer than two symbols in all: no code can be used
  if (n > (std::size_t{1} << maxLength)) throw std::invalid_argument("too many symbols");

  // levels[0] is the list for the longest codes; each next list merges the leaves with the
  // packages of pairs from the list before it.
  std::vector<std::vector<Node>> levels{leaves};
  for (unsigned level = 1; level < maxLength; ++level) {
    const std::vector<Node>& below = levels.back();
    std::vector<Node> merged;
    merged.reserve(n + below.size() / 2);
    std::size_t leaf = 0;
    for (std::size_t pair = 0; pair + 1 < below.size(); pair += 2) {
      const std::uint64_t weight = below[pair].weight + below[pair + 1].weight;
      while (leaf < n && leaves[leaf].weight <= weight) merged.push_back(leaves[leaf++]);
      merged.push_back({weight, -1});
    }
    merged.insert(merged.end(), leaves.begin() + static_cast<std::ptrdiff_t>(leaf), leaves.end());
    levels.push_back(std::move(merged));
  }
  // The first 2n - 2 items of the top list are chosen; the packages among a chosen prefix
  // stand for a prefix of the list below, twice as long. Each time a leaf is chosen its code
  // grows by one bit.
  std::size_t chosen = 2 * n - 2;
  for (std::size_t level = levels.size(); level-- > 0 && chosen > 0;) {
    std::size_t packages = 0;
    for (std::size_t i = 0; i < chosen; ++i) {
      const Node& node = levels[level][i];
      if (node.symbol < 0) {
        ++packages;
      } else {
        ++lengths[static_cast<std::size_t>(node.symbol)];
      }
    }
    chosen = 2 * packages;
  }
  return lengths;
}

HuffmanCode::HuffmanCode(std::vector<std::uint8_t> lengths)
    : lengths_(std::move(lengths)), codes_(lengths_.size(), 0) {
  const unsigned longest =
      lengths_.empty() ? 0 : *std::max_element(lengths_.begin(), lengths_.end());
  std::uint32_t code = 0;
  for (unsigned length = 1; length <= longest; ++length) {
    for (std::size_t s = 0; s < lengths_.size(); ++s) {
      if (lengths_[s] == length) codes_[s] = code++;
    }
    code <<= 1;
  }
}

}  // namespace mkrar::compress
