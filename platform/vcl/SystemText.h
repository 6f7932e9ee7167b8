// The framework's 8-bit texts on a Unicode toolkit: texts are bytes in the locale's character
// set; bytes that are not valid there are read as Windows-1252, the code page the releases
// were written in.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace vcl {

QString FromSystemText(std::string_view text);
std::string ToSystemText(const QString& text);

// The glyphs of the OEM character set (code page 437) for 8-bit text, control codes
// included (byte 1 is a smiley, 10 a circle in a box, 176-223 the shades, lines and blocks);
// only the tab stays a tab.
QString FromOemText(std::string_view text);

}  // namespace vcl
