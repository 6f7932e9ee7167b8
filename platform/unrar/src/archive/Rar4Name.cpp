/*
 * Turns the name field of a RAR 4 header into UTF-8 with forward slashes. The field holds a plain
 * name and, when the Unicode flag is set and a NUL follows, a packed UTF-16 form that borrows
 * characters from the plain one. The packed form is tried first; if it is absent, fails or comes
 * out empty, the plain bytes are used.
 */
#include "archive/Rar4Name.h"

#include <algorithm>

#include "archive/TextEncoding.h"

namespace unrar {

std::optional<std::u16string> DecodeRar4UnicodeName(std::span<const std::uint8_t> ascii,
                                                    std::span<const std::uint8_t> encoded) {
  if (encoded.empty()) return std::nullopt;
  std::u16string out;
  const std::size_t limit = 2 * (ascii.size() + encoded.size()) + 2;
  const char16_t high = static_cast<char16_t>(encoded[0] << 8);
  std::size_t p = 1;
  unsigned flags = 0;
  int flagBits = 0;
  while (p < encoded.size() && out.size() < limit) {
    if (flagBits == 0) {
      flags = encoded[p++];
      flagBits = 8;
      if (p >= encoded.size()) break;
    }
    flagBits -= 2;
    // Two-bit codes are taken from the top of the flag byte down: 0x1B gives 0, 1, 2, 3. With a
    // first byte of 0x04, code 1 and the byte 0x1F make U+041F.
    switch ((flags >> flagBits) & 3) {
      case 0:
        out += static_cast<char16_t>(encoded[p++]);
        break;
      case 1:
        out += static_cast<char16_t>(high | encoded[p++]);
        break;
      case 2:
        if (p + 1 >= encoded.size()) return out;
        out += static_cast<char16_t>(encoded[p] | encoded[p + 1] << 8);
        p += 2;
        break;
      default: {
        const std::uint8_t length = encoded[p++];
        std::uint8_t correction = 0;
        if (length & 0x80) {
          if (p >= encoded.size()) return out;
          correction = encoded[p++];
        }
        // A run copies from the plain name at the output's own position: length 0x03 copies five
        // characters. Running past the plain name rejects the whole result, whereas input cut
        // short elsewhere keeps what was decoded.
        for (int i = 0; i < (length & 0x7F) + 2; ++i) {
          if (out.size() >= ascii.size()) return std::nullopt;
          const std::uint8_t a = ascii[out.size()];
          out += (length & 0x80) ? static_cast<char16_t>(high | ((a + correction) & 0xFF))
                                 : static_cast<char16_t>(a);
        }
      }
    }
  }
  return out;
}

std::string Rar4FileName(std::span<const std::uint8_t> field, bool unicodeFlag,
                         std::uint8_t hostOs) {
  const auto nul = std::find(field.begin(), field.end(), 0);
  const std::string ascii(field.begin(), nul);
  std::string name;
  if (unicodeFlag && nul != field.end()) {
    const std::size_t asciiLength = static_cast<std::size_t>(nul - field.begin());
    const auto wide =
        DecodeRar4UnicodeName(field.first(asciiLength), field.subspan(asciiLength + 1));
    if (wide && !wide->empty()) name = Utf16ToUtf8(*wide);
  }
  if (name.empty()) {
    if (IsValidUtf8(ascii))
      name = ascii;
    else
      name = CodePageToUtf8(ascii, hostOs <= 2 ? "IBM437" : "CP1252");
  }
  // Replacing after conversion is sound because in UTF-8 the backslash byte never occurs inside a
  // multi-byte character.
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

}  // namespace unrar
