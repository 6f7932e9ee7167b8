// The compressor's code lengths: complete prefix codes within the length limit, and optimal
// where the limit does not bind.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <queue>
#include <random>

#include "Huffman.h"

namespace {

using mkrar::compress::LimitedCodeLengths;

// The Kraft sum scaled by 2^limit: exactly 2^limit for a complete code.
std::uint64_t ScaledKraftSum(const std::vector<std::uint8_t>& lengths, unsigned limit) {
  std::uint64_t sum = 0;
  for (std::uint8_t length : lengths) {
    if (length != 0) sum += std::uint64_t{1} << (limit - length);
  }
  return sum;
}

std::uint64_t Cost(const std::vector<std::uint64_t>& frequencies,
                   const std::vector<std::uint8_t>& lengths) {
  std::uint64_t cost = 0;
  for (std::size_t s = 0; s < frequencies.size(); ++s) cost += frequencies[s] * lengths[s];
  return cost;
}

// An unlimited Huffman code's cost: the sum of all merged weights.
std::uint64_t HuffmanCost(const std::vector<std::uint64_t>& frequencies) {
  std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> queue;
  for (std::uint64_t f : frequencies) {
    if (f != 0) queue.push(f);
  }
  std::uint64_t cost = 0;
  while (queue.size() > 1) {
    const std::uint64_t a = queue.top();
    queue.pop();
    const std::uint64_t b = queue.top();
    queue.pop();
    cost += a + b;
    queue.push(a + b);
  }
  return cost;
}

struct SmallCase {
  const char* name;
  std::vector<std::uint64_t> frequencies;
  std::vector<std::uint8_t> lengths;
};

TEST(HuffmanLengths, SmallInputsGiveTheExpectedLengths) {
  const SmallCase cases[] = {
      {"skewed", {1, 1, 2, 4}, {3, 3, 2, 1}},
      {"equal", {7, 7, 7, 7}, {2, 2, 2, 2}},
      {"unused symbols keep length 0", {0, 3, 0, 1, 1}, {0, 1, 0, 2, 2}},
      // One used symbol, or none: the lowest unused ones are added, so the code is complete.
      {"one used symbol", {0, 0, 9}, {1, 0, 1}},
      {"no used symbol", {0, 0, 0}, {1, 1, 0}},
  };
  for (const SmallCase& c : cases) {
    EXPECT_EQ(LimitedCodeLengths(c.frequencies, 15), c.lengths) << c.name;
  }
}

TEST(HuffmanLengths, FibonacciFrequenciesStayWithinTheLimitAsACompleteCode) {
  // Unlimited, these would need codes of 39 bits.
  std::vector<std::uint64_t> frequencies{1, 1};
  while (frequencies.size() < 40)
    frequencies.push_back(frequencies.end()[-1] + frequencies.end()[-2]);
  for (unsigned limit : {15u, 9u, 6u}) {
    const auto lengths = LimitedCodeLengths(frequencies, limit);
    EXPECT_LE(*std::max_element(lengths.begin(), lengths.end()), limit);
    EXPECT_EQ(ScaledKraftSum(lengths, limit), std::uint64_t{1} << limit) << "limit " << limit;
    // Rarer symbols never get shorter codes.
    EXPECT_TRUE(std::is_sorted(lengths.rbegin(), lengths.rend())) << "limit " << limit;
  }
}

TEST(HuffmanLengths, OptimalWhereTheLimitDoesNotBind) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint64_t> frequencies(298);
    // Within a factor of five of each other, no unlimited code needs more than 15 bits.
    for (auto& f : frequencies) f = random() % 4 == 0 ? 0 : 1000 + random() % 4000;
    const auto lengths = LimitedCodeLengths(frequencies, 15);
    ASSERT_LE(*std::max_element(lengths.begin(), lengths.end()), 15);
    EXPECT_EQ(Cost(frequencies, lengths), HuffmanCost(frequencies)) << "round " << round;
    EXPECT_EQ(ScaledKraftSum(lengths, 15), std::uint64_t{1} << 15);
  }
}

TEST(HuffmanLengths, CanonicalCodesFollowLengthThenSymbolOrder) {
  // Lengths {2, 1, 3, 3}: symbol 1 gets 0, symbol 0 gets 10, symbols 2 and 3 get 110, 111.
  const mkrar::compress::HuffmanCode code({2, 1, 3, 3});
  mkrar::compress::BitWriter out;
  for (unsigned symbol : {0u, 1u, 2u, 3u}) code.Write(out, symbol);
  // 10 0 110 111 → 1001 1011 1(000 0000)
  EXPECT_EQ(out.Take(), std::string("\x9B\x80", 2));
}

}  // namespace
