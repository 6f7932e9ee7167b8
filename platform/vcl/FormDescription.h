// The classic textual form description:
//
//   object Form1: TForm1
//     Left = 241
//     Caption = 'Form1'
//     Font.Style = [fsBold]
//     OnCreate = FormCreate
//     object Label1: TLabel
//       Caption = 'Info'#13'line two'
//     end
//   end
//
// Values: integers (also $hex), floats, strings ('...' with '' for a quote, #nn for a
// character code, pieces joined directly or with +), identifiers (True and False are
// Booleans), sets [a, b], string lists ('a' 'b') and binary data {0A0B}.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PropertyValue.h"

namespace vcl {

struct TPropertyDescription {
  std::string name;  // may be dotted: Font.Name
  TPropertyValue value;
  int line = 0;
};

struct TObjectDescription {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<TPropertyDescription> properties;
  std::vector<TObjectDescription> children;
};

// Parses a whole description; throws EReadError naming the line of the fault.
TObjectDescription ParseFormDescription(std::string_view text);

}  // namespace vcl
