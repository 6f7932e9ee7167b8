#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decode/rar29/Window.h"

namespace {

using unrar::rar4::Window;

// The range excludes `to`, so passing Position() reads up to the last byte written.
std::string Read(const Window& window, std::uint64_t from, std::uint64_t to) {
  std::string text;
  for (std::uint64_t p = from; p < to; ++p) text += static_cast<char>(*window.At(p));
  return text;
}

TEST(Window, CopiesOverlappingMatchesAsRepeatingPatterns) {
  struct Case {
    std::string seed;
    std::uint32_t distance;
    std::uint32_t length;
    std::string expected;
  };
  const Case cases[] = {
      {"a", 1, 5, "aaaaa"},
      {"abc", 3, 7, "abcabca"},
      {"abcdefghij", 10, 4, "abcd"},
      {"abcdefghij", 9, 19, "bcdefghijbcdefghijb"},
      {"0123456789abcdef", 16, 20, "0123456789abcdef0123"},
  };
  for (const Case& c : cases) {
    Window window;
    ASSERT_TRUE(window.Reset(1 << 16));
    for (const char ch : c.seed) window.Put(static_cast<std::uint8_t>(ch));
    // When the length exceeds the distance, the copy reads bytes it has just written: distance 3
    // and length 7 after "abc" give "abcabca".
    window.CopyMatch(c.distance, c.length);
    EXPECT_EQ(Read(window, c.seed.size(), window.Position()), c.expected) << c.seed;
  }
}

TEST(Window, WrapsAroundItsEndAndKeepsHistoryWhenGrown) {
  Window window;
  ASSERT_TRUE(window.Reset(16));
  EXPECT_EQ(window.Size(), 16u);
  for (int i = 0; i < 14; ++i) window.Put(static_cast<std::uint8_t>('a' + i));
  // The match's source and destination both cross the end of the buffer.
  window.CopyMatch(4, 6);
  EXPECT_EQ(Read(window, 14, 20), "klmnkl");

  ASSERT_TRUE(window.Grow(64));
  EXPECT_EQ(window.Size(), 64u);
  // Positions 4 to 19 are the last 16 bytes, all that the old size could hold.
  EXPECT_EQ(Read(window, 4, 20), "efghijklmnklmnkl");
  // Distance 16 from position 20 reaches position 4, the oldest byte kept.
  window.CopyMatch(16, 3);
  EXPECT_EQ(Read(window, 20, 23), "efg");
}

TEST(Window, AMatchFromBeforeTheStreamsStartReadsZerosInAReusedBuffer) {
  Window window;
  ASSERT_TRUE(window.Reset(16));
  for (int i = 0; i < 40; ++i) window.Put('x');  // the buffer is full of old bytes
  ASSERT_TRUE(window.Reset(16));                 // same size: the buffer is reused
  window.Put('a');
  window.Put('b');
  window.CopyMatch(6, 6);  // four bytes from before the start, then "ab"
  // The explicit length is needed because the text contains zero bytes, which would otherwise end
  // it after "ab".
  EXPECT_EQ(Read(window, 0, 8), std::string("ab\0\0\0\0ab", 8));
}

// A match may reach the whole window back or, in damaged data, further: its source then lies
// at or ahead of the output in the buffer, or wraps past it. Each byte is still copied from
// `distance` back, one at a time, as the format's rule says.
TEST(Window, MatchesReachingTheWholeWindowBackOrBeyondCopyByteByByte) {
  constexpr std::uint64_t kSize = 4096;
  for (const std::uint64_t distance :
       {kSize, kSize - 1, kSize - 3, kSize - 20, kSize + 3, kSize + 40, 2 * kSize + 7}) {
    for (const std::uint32_t length : {5u, 17u, 40u}) {
      Window window;
      ASSERT_TRUE(window.Reset(kSize));
      std::vector<std::uint8_t> expected(kSize);
      // Once round the buffer, and 100 bytes more, so that the match stays clear of its end.
      for (std::uint64_t p = 0; p < 3 * kSize + 100; ++p) {
        const auto byte = static_cast<std::uint8_t>(p * 131 + p / 7);
        window.Put(byte);
        expected[p % kSize] = byte;
      }
      const std::uint64_t start = window.Position();
      for (std::uint64_t p = start; p < start + length; ++p)
        expected[p % kSize] = expected[(p - distance) % kSize];
      window.CopyMatch(distance, length);
      EXPECT_EQ(Read(window, start + length - kSize, start + length),
                std::string(expected.begin() + (start + length) % kSize, expected.end()) +
                    std::string(expected.begin(), expected.begin() + (start + length) % kSize))
          << "distance " << distance << ", length " << length;
    }
  }
}

}  // namespace
