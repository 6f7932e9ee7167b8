// The RAR 1.5 decoder on streams written here, for the paths the real archives never take:
// stored mode, the bug-fix toggle of the selector codes, and a solid file.
#include <gtest/gtest.h>

#include "DecodeRun.h"
#include "Rar15Writer.h"
#include "decode/rar15/Rar15Decoder.h"

namespace {

using old_methods_test::DecodeFile;
using old_methods_test::Rar15Writer;
using unrar::rar4::DecodeResult;
using unrar::rar4::Rar15Decoder;

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// At the start the literal average picks H1 for literals and the flag table gives 0xFF for
// index 1; a looked-up entry moves to index 0, so index 0 repeats the last value looked up.
TEST(Rar15Stream, StoredModeAfterALongLiteralRun) {
  Rar15Writer w;
  for (int flagByte = 0; flagByte < 3; ++flagByte) {
    w.H2(flagByte == 0 ? 1 : 0);  // eight literal flags
    for (int i = 0; i < 8; ++i) w.H1(flagByte == 0 && i == 0 ? 'A' : 0);
  }
  // The 24th literal used the last flag bit after 16 or more literals: stored mode, where
  // symbols are literal indices plus one, without flags.
  w.H1('B' + 1);
  w.H1(0);  // escape: a copy of 3 bytes ...
  w.Bits(0, 1);
  w.Bits(0, 1);
  w.H2(0);  // ... from offset 0 * 32 + 2
  w.Bits(2, 5);
  w.H1(0);  // escape: back to flags
  w.Bits(1, 1);
  w.H2(0);  // 0xFF again
  w.H1('C');

  const std::string expected = std::string(24, 'A') + "BABAC";
  Rar15Decoder decoder;
  const auto decoded = DecodeFile(decoder, w.Bytes(), expected.size());
  ASSERT_EQ(decoded.result, DecodeResult::Ok);
  EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), expected);
}

TEST(Rar15Stream, TheBugFixToggleSwitchesTheSelectorCode) {
  Rar15Writer w;
  w.H2(0);             // flag byte 0x00: short matches
  w.Selector("1000");  // 10: a recent offset, with the length symbol 255 that toggles
  w.L1(255);
  w.Selector("1011");  // 14, only in the codes for the flag on: 5 bytes from 0x8000 back
  w.L2(0);
  w.Bits(0, 15);
  w.Selector("1100");  // 9: that match again
  Rar15Decoder decoder;
  const auto decoded = DecodeFile(decoder, w.Bytes(), 10);
  ASSERT_EQ(decoded.result, DecodeResult::Ok);
  EXPECT_EQ(decoded.bytes, std::vector<std::uint8_t>(10, 0));  // before the first byte: zeros
}

TEST(Rar15Stream, ASolidFileKeepsTheTablesAndTheWindow) {
  Rar15Writer first;
  first.H2(1);  // flags 0xFF
  first.H1('A');
  first.H1('B');
  // The flag table now gives 0x00 for index 1: a short match, selector 0 (length 2), and
  // short-offset index 1 (offset 2).
  Rar15Writer second;
  second.H2(1);
  second.Selector("0");
  second.H2(1);

  Rar15Decoder decoder;
  const auto a = DecodeFile(decoder, first.Bytes(), 2);
  ASSERT_EQ(a.result, DecodeResult::Ok);
  EXPECT_EQ(a.bytes, Text("AB"));
  const auto b = DecodeFile(decoder, second.Bytes(), 2, true);
  ASSERT_EQ(b.result, DecodeResult::Ok);
  EXPECT_EQ(b.bytes, Text("AB"));

  // A non-solid file starts with fresh tables: the same bits mean something else.
  const auto alone = DecodeFile(decoder, second.Bytes(), 2, false);
  EXPECT_FALSE(alone.result == DecodeResult::Ok && alone.bytes == Text("AB"));
}

TEST(Rar15Stream, TruncationAndBadOffsetsEndWithBadData) {
  Rar15Writer literals;
  literals.H2(1);
  for (int i = 0; i < 8; ++i) literals.H1('a' + i);
  Rar15Decoder decoder;
  ASSERT_EQ(DecodeFile(decoder, literals.Bytes(), 8).result, DecodeResult::Ok);
  EXPECT_EQ(DecodeFile(decoder, literals.Bytes(), 9).result, DecodeResult::BadData);
  EXPECT_EQ(DecodeFile(decoder, {}, 1).result, DecodeResult::BadData);

  // Selector 11: the second most recent offset, which is still 0.
  Rar15Writer noOffset;
  noOffset.H2(0);
  noOffset.Selector("10010");
  noOffset.L1(0);
  EXPECT_EQ(DecodeFile(decoder, noOffset.Bytes(), 4).result, DecodeResult::BadData);

  // Symbol 256 as a flag byte.
  Rar15Writer badFlags;
  badFlags.H2(256);
  EXPECT_EQ(DecodeFile(decoder, badFlags.Bytes(), 4).result, DecodeResult::BadData);
}

}  // namespace
