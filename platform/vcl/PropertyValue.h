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
struct TIdentifierSet {  // [biSystemMenu, biMaximize]
  std::vector<std::string> names;
};
struct TStringsValue {  // ('line 1' 'line 2')
  std::vector<std::string> lines;
};
struct TBinaryData {  // {0A0B...}
  std::vector<std::uint8_t> bytes;
};

// Strings are 8-bit texts with the quotes and escapes of the description resolved.
using TPropertyValue = std::variant<std::string, std::int64_t, double, bool, TIdentifier,
                                    TIdentifierSet, TStringsValue, TBinaryData>;

}  // namespace vcl
