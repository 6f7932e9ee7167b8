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

}  // namespace vcl
