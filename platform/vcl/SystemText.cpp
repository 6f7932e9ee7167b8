/*
 * Converts 8-bit text to Qt strings and back. Incoming bytes are tried as ASCII, then in the
 * locale's character set, and the whole text falls back to Windows-1252 when that decoding reports
 * an error. The way back uses the locale's encoder alone, so in a UTF-8 locale a lone byte 0xE9 is
 * read as U+00E9 and written as two bytes.
 */
#include "SystemText.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace vcl {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five unassigned bytes stay as the
// C1 controls, as the system's own conversion leaves them.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString FromWindows1252(std::string_view text) {
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  // The bytes must be unsigned for the range test and the index: 0x80 picks entry 0, U+20AC.
  for (unsigned char byte : text)
    result.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
  return result;
}

bool IsAscii(std::string_view text) {
  for (unsigned char byte : text)
    if (byte >= 0x80) return false;
  return true;
}

}  // namespace

QString FromSystemText(std::string_view text) {
  if (IsAscii(text)) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  // Stateless makes a multi-byte sequence cut off at the end an error, not a remainder kept for a
  // later call.
  QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
  // The conversion runs on assignment to QString, so hasError can only be asked afterwards.
  QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (!decoder.hasError()) return decoded;
  return FromWindows1252(text);
}

std::string ToSystemText(const QString& text) {
  QStringEncoder encoder(QStringEncoder::System);
  QByteArray bytes = encoder.encode(text);
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace vcl
