// A value of a published property as a form description writes it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vcl {

struct TIdentifier {  // clBlack, bsNone, taLeftJustify ...
  std::string name;
};
using TIdentifierSet = std::vector<std::string>;  // [biSystemMenu, biMaximize]
using TStringsValue = std::vector<std::string>;   // ('line 1' 'line 2')
struct TBinaryData {                              // {0A0B...}
  std::vector<std::uint8_t> bytes;
};

// Strings are 8-bit texts with the quotes and escapes of the description resolved.
using TPropertyValue = std::variant<std::string, std::int64_t, double, bool, TIdentifier,
                                    TIdentifierSet, TStringsValue, TBinaryData>;

}  // namespace vcl
