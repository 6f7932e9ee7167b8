// Arbitrary bytes, and valid streams with bits flipped, into each old-method decoder: the
// result is a clean Ok or BadData with no more bytes than asked for (the sanitized run checks
// that nothing is read or written out of bounds on the way).
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "DecodeRun.h"
#include "Rar15Writer.h"
#include "Rar20Writer.h"
#include "decode/rar15/Rar15Decoder.h"
#include "decode/rar20/Rar20Decoder.h"

namespace {

using unrar::rar4::DecodeResult;

// Literals, then short and long matches of every selector the first code has.
std::vector<std::uint8_t> ValidRar15Stream() {
  old_methods_test::Rar15Writer w;
  std::mt19937 random(2);
  for (int i = 0; i < 40; ++i) {
    w.H2(1 + i % 2);
    for (int k = 0; k < 8; ++k) w.H1(static_cast<int>(random() % 256));
  }
  for (const char* selector : {"0", "101", "1101", "1110", "11110", "1100", "1000", "10010"}) {
    w.H2(0);
    w.Selector(selector);
    w.H2(static_cast<int>(random() % 256));
    w.L1(static_cast<int>(random() % 256));
  }
  return w.Bytes();
}

std::vector<std::uint8_t> ValidRar20Stream() {
  old_methods_test::Rar20Writer w;
  std::mt19937 random(1);
  w.LzTables();
  for (int i = 0; i < 3000; ++i) w.Literal(static_cast<std::uint8_t>(random()));
  w.Match(2000, 100);
  w.AudioTables(4);
  for (int i = 0; i < 3000; ++i) w.AudioSymbol(static_cast<std::uint8_t>(random()));
  w.LzTables(true);
  w.Recent(1, 50);
  return w.Bytes();
}

template <typename Decoder>
void ExpectCleanResults(const std::vector<std::uint8_t>& valid) {
  std::mt19937 random(7);
  Decoder decoder;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> input;
    if (round % 2 == 0) {
      input.resize(1 + random() % 3000);
      for (auto& byte : input) byte = static_cast<std::uint8_t>(random());
    } else {
      input = valid;
      for (int flips = 1 + round % 5; flips > 0; --flips) {
        input[random() % input.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
    }
    const std::uint64_t size = 1 + random() % 200000;
    // Solid rounds go on with whatever state the previous round left.
    const auto decoded = old_methods_test::DecodeFile(decoder, input, size, round % 3 == 2, 997);
    EXPECT_TRUE(decoded.result == DecodeResult::Ok || decoded.result == DecodeResult::BadData)
        << "round " << round;
    EXPECT_LE(decoded.bytes.size(), size) << "round " << round;
    if (decoded.result == DecodeResult::Ok) {
      EXPECT_EQ(decoded.bytes.size(), size);
    }
  }
}

TEST(RandomInput, Rar15DecoderEndsCleanly) {
  ExpectCleanResults<unrar::rar4::Rar15Decoder>(ValidRar15Stream());
}

TEST(RandomInput, Rar20DecoderEndsCleanly) {
  ExpectCleanResults<unrar::rar4::Rar20Decoder>(ValidRar20Stream());
}

}  // namespace
