// Conversions between the encodings that archive names and comments come in (UTF-16 units,
// UTF-8, the archiving system's 8-bit code page) and the locale's multibyte form that callers
// receive.
#pragma once

#include <string>
#include <string_view>

namespace unrar {

std::string Utf16ToUtf8(std::u16string_view units);
bool IsValidUtf8(std::string_view text);

// Bytes in an 8-bit code page known to iconv ("IBM437", "CP1252") to UTF-8.
std::string CodePageToUtf8(std::string_view bytes, const char* codePage);

// UTF-8 to the multibyte form of the calling thread's locale. A UTF-8 or plain "C" locale
// gets the bytes unchanged (on Linux names are bytes, and "C" passes them through); other
// character sets are converted, with '?' for what they cannot show.
std::string Utf8ToLocale(std::string_view text);
// The reverse: the calling thread's multibyte form to UTF-8 ('?' for what is not valid).
std::string LocaleToUtf8(std::string_view text);
// UTF-8 to UTF-16 units; what is not valid UTF-8 becomes '?'.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace unrar
