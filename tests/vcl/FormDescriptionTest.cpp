/*
 * Checks the parser that turns a form's text into a tree of objects with typed property values.
 * One test reads a single form with many kinds of value and looks each up by name. The other feeds
 * it broken texts and searches the EReadError message for the expected fault.
 */
#include <gtest/gtest.h>

#include "vcl/FormDescription.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

// The reference points into object, which must outlive it. An absent name throws, so the test
// fails at the lookup.
const TPropertyValue& ValueOf(const TObjectDescription& object, const std::string& name) {
  for (const TPropertyDescription& property : object.properties)
    if (property.name == name) return property.value;
  throw std::out_of_range(name);
}

TEST(FormDescription, ReadsEveryKindOfValue) {
  TObjectDescription form = ParseFormDescription(R"(object F: TF
  Left = -12
  Mask = $FF
  Scale = 1.5
  Visible = False
  Color = clBlack
  Font.Style = [fsBold, fsItalic]
  Empty = []
  Lines.Strings = (
    'one'
    'two')
  Data = {0A0b FF}
  Caption = 'it''s'#13#10'x' +
    'y'#233
  object Child: TLabel
  end
end)");
  EXPECT_EQ(form.name, "F");
  EXPECT_EQ(form.className, "TF");
  // std::get throws when the value was read as another type, so these lines check the kind as well
  // as the content.
  EXPECT_EQ(std::get<std::int64_t>(ValueOf(form, "Left")), -12);
  EXPECT_EQ(std::get<std::int64_t>(ValueOf(form, "Mask")), 255);
  EXPECT_DOUBLE_EQ(std::get<double>(ValueOf(form, "Scale")), 1.5);
  EXPECT_EQ(std::get<bool>(ValueOf(form, "Visible")), false);
  EXPECT_EQ(std::get<TIdentifier>(ValueOf(form, "Color")).name, "clBlack");
  EXPECT_EQ(std::get<TIdentifierSet>(ValueOf(form, "Font.Style")).names,
            (std::vector<std::string>{"fsBold", "fsItalic"}));
  EXPECT_TRUE(std::get<TIdentifierSet>(ValueOf(form, "Empty")).names.empty());
  EXPECT_EQ(std::get<TStringsValue>(ValueOf(form, "Lines.Strings")).lines,
            (std::vector<std::string>{"one", "two"}));
  // Neither the case of the digits nor the blank matters: "0A0b FF" is three bytes.
  EXPECT_EQ(std::get<TBinaryData>(ValueOf(form, "Data")).bytes,
            (std::vector<std::uint8_t>{0x0A, 0x0B, 0xFF}));
  // A doubled quote stands for one, #13#10 are characters given by number, and + joins the string
  // on the next line. #233 becomes the single byte E9, not a UTF-8 pair.
  EXPECT_EQ(std::get<std::string>(ValueOf(form, "Caption")), "it's\r\nxy\xE9");
  ASSERT_EQ(form.children.size(), 1u);
  EXPECT_EQ(form.children[0].name, "Child");
  EXPECT_EQ(form.children[0].line, 15);
}

TEST(FormDescription, FaultsNameTheirLine) {
  struct Case {
    const char* text;
    const char* fault;
  };
  const Case cases[] = {
      {"object F: TF\n  Left = \nend", "line 3"},
      {"object F: TF\n  Caption = 'open\nend", "line 2: unterminated string"},
      {"object F: TF\n  Left = 1\n", "'end' missing"},
      {"object F: TF\nend\nextra", "text after the last end"},
      {"object F: TF\n  Data = {ABC}\nend", "odd number"},
      {"object F: TF\n  Font.Style = [fsBold\nend", "expected ',' or ']'"},
      {"thing F: TF\nend", "expected 'object'"},
      {"", "expected a name"},
  };
  for (const Case& c : cases) {
    try {
      ParseFormDescription(c.text);
      // Reached only when the parser accepted the text; an exception of another type is not caught
      // here and fails the test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const EReadError& error) {
      EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos)
          << c.text << " gave " << error.what();
    }
  }
}

}  // namespace
}  // namespace vcl
