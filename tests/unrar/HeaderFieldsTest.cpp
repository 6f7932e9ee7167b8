// Field encodings of the two formats, checked against values taken from real archives.
#include <gtest/gtest.h>

#include "archive/ByteCursor.h"
#include "archive/Rar4Name.h"

namespace unrar {
namespace {

TEST(HeaderFieldsTest, DecodesRar4CompressedUnicodeName) {
  const std::uint8_t field[] = {0x95, 0x5C, 0x82, 0xBE, 0x82, 0xE6, 0x00,
                                0x88, 0x68, 0x68, 0x60, 0x30, 0x88, 0x30};
  EXPECT_EQ(Rar4FileName(field, true, 2), "\xE8\xA1\xA8\xE3\x81\xA0\xE3\x82\x88");  // 表だよ
}

TEST(HeaderFieldsTest, ReadsRar4EightBitNamesByHost) {
  const std::uint8_t dos[] = {'d', 'i', 'r', '\\', 0x84, '.', 't', 'x', 't'};  // CP437 ä
  EXPECT_EQ(Rar4FileName(dos, false, 0), "dir/\xC3\xA4.txt");
  const std::uint8_t utf8[] = {'a', 0xC3, 0xA4};
  EXPECT_EQ(Rar4FileName(utf8, true, 3), "a\xC3\xA4");  // Unicode flag without a NUL: UTF-8
}

TEST(HeaderFieldsTest, RejectsRar4UnicodeRunsPastTheEightBitName) {
  const std::uint8_t ascii[] = {'a'};
  const std::uint8_t encoded[] = {0x00, 0xC0, 0x05};  // a run of 7 units from a 1-byte name
  EXPECT_EQ(DecodeRar4UnicodeName(ascii, encoded), std::nullopt);
}

TEST(HeaderFieldsTest, ReadsPaddedAndOverlongVints) {
  const std::uint8_t padded[] = {0x80, 0x80, 0x00, 0xAC, 0x02};
  ByteCursor cursor(padded);
  EXPECT_EQ(cursor.Vint(), 0u);
  EXPECT_EQ(cursor.Vint(), 300u);
  EXPECT_TRUE(cursor.ok());

  const std::uint8_t overlong[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0x01};
  ByteCursor bad(overlong);
  bad.Vint();
  EXPECT_FALSE(bad.ok());

  const std::uint8_t cut[] = {0x80};
  ByteCursor shortCursor(cut);
  shortCursor.Vint();
  EXPECT_FALSE(shortCursor.ok());
}

}  // namespace
}  // namespace unrar
