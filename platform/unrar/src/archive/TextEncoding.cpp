/*
 * Converts text between UTF-16, UTF-8, a named code page and the thread's locale. UTF-16 input is
 * decoded by hand, while the other conversions share one iconv loop that replaces what it cannot
 * convert and goes on, so no caller is told of a failure. The way to UTF-16 first repairs the
 * input as UTF-8, then converts it, joins the bytes into units and wipes both intermediate
 * strings.
 */
#include "archive/TextEncoding.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace unrar {

namespace {

// Surrogates must be replaced before the call, since the three-byte branch would encode them like
// any other value. U+20AC, for example, takes that branch and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Converts with iconv; a byte sequence the target cannot take becomes `substitute` and the
// conversion goes on.
std::string Iconv(std::string_view in, const char* to, const char* from, char substitute) {
  iconv_t cd = ::iconv_open(to, from);
  // An encoding iconv does not know leaves the text unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  const bool fromUtf8 = std::strcmp(from, "UTF-8") == 0;
  // The extra 16 bytes keep the chunk from being empty for very short input.
  std::vector<char> chunk(4 * in.size() + 16);
  // Passwords pass through here: one allocation each, wiped when done with, leaves no copy.
  std::string out;
  out.reserve(chunk.size());
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = chunk.data();
    std::size_t dstLeft = chunk.size();
    const std::size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(chunk.data(), chunk.size() - dstLeft);
    // iconv has moved src past what it converted, so on a real error src stands at the offending
    // byte. E2BIG only means the chunk is full, and the next round goes on with it emptied.
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out += substitute;
      // One substitute per character: skip a UTF-8 character's continuation bytes too.
      do {
        ++src;
        --srcLeft;
      } while (fromUtf8 && srcLeft > 0 && (static_cast<unsigned char>(*src) & 0xC0) == 0x80);
    }
  }
  ::iconv_close(cd);
  explicit_bzero(chunk.data(), chunk.size());
  return out;
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the increment consumes the
      // second unit.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80         ? 1
                         : (lead >> 5) == 6  ? 2
                         : (lead >> 4) == 14 ? 3
                         : (lead >> 3) == 30 ? 4
                                             : 0;
    // Length 0 is a byte that cannot start a character, such as a stray continuation byte; the
    // other test catches a character cut off by the end.
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    if (length == 2 && lead < 0xC2) return false;  // overlong
    i += length;
  }
  return true;
}

std::string CodePageToUtf8(std::string_view bytes, const char* codePage) {
  return Iconv(bytes, "UTF-8", codePage, '?');
}

std::string Utf8ToLocale(std::string_view text) {
  const char* codeset = ::nl_langinfo(CODESET);
  // ANSI_X3.4-1968 is glibc's name for the character set of the "C" locale.
  if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return std::string(text);
  }
  return Iconv(text, codeset, "UTF-8", '?');
}

std::string LocaleToUtf8(std::string_view text) {
  const char* codeset = ::nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    return std::string(text);
  }
  return Iconv(text, "UTF-8", codeset, '?');
}

std::u16string Utf8ToUtf16(std::string_view text) {
  // Invalid bytes become '?' first: a one-byte substitute inside UTF-16 would shift the units.
  std::string valid = IsValidUtf8(text) ? std::string(text) : Iconv(text, "UTF-8", "UTF-8", '?');
  // Naming the byte order keeps iconv from putting a byte order mark in front.
  std::string utf16 = Iconv(valid, "UTF-16LE", "UTF-8", '?');
  std::u16string units;
  units.reserve(utf16.size() / 2);
  for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(utf16[i]) |
                                            static_cast<unsigned char>(utf16[i + 1]) << 8);
    units += unit;
  }
  // Passwords pass through here too.
  explicit_bzero(valid.data(), valid.capacity());
  // Wiping the capacity also covers bytes beyond the current length.
  explicit_bzero(utf16.data(), utf16.capacity());
  return units;
}

}  // namespace unrar
