/*
 * Turns the text of a form description into a tree of objects with their properties, by recursive
 * descent in one pass. Object reads a header and then properties and nested objects up to its end,
 * while Value picks a reader by the first character of the value. All readers share one position
 * and one line number and leave the position just after what they read. The first fault throws an
 * error with the current line, so no partial tree is returned.
 */
#include "FormDescription.h"

#include <cctype>
#include <charconv>

#include "SysUtils.h"
#include "SystemText.h"

namespace vcl {
namespace {

// Works on a view of the caller's text, which must outlive the parser; the tree it returns holds
// its own strings.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  TObjectDescription Document() {
    TObjectDescription root = Object();
    SkipSpace();
    if (position_ != text_.size()) Fail("text after the last end");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError("form description, line " + std::to_string(line_) + ": " + what);
  }

  // The one place that counts lines. It stays exact because no other reader steps over a line
  // break: names and numbers stop there, and a quoted string fails.
  void SkipSpace() {
    while (position_ < text_.size()) {
      char c = text_[position_];
      if (c == '\n') ++line_;
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n') break;
      ++position_;
    }
  }

  bool AtEnd() {
    SkipSpace();
    return position_ >= text_.size();
  }

  // Returns '\0' at the end of the text, which matches no expected character, so callers fail
  // there without a test of their own.
  char Peek() {
    SkipSpace();
    return position_ < text_.size() ? text_[position_] : '\0';
  }

  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected '") + c + "'");
    ++position_;
  }

  static bool IdentifierChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
  }

  // A name may hold digits but not begin with one.
  std::string Identifier() {
    SkipSpace();
    std::size_t start = position_;
    while (position_ < text_.size() && IdentifierChar(text_[position_])) ++position_;
    if (start == position_ || std::isdigit(static_cast<unsigned char>(text_[start])) != 0)
      Fail("expected a name");
    return std::string(text_.substr(start, position_ - start));
  }

  // The dot must touch the name before it: "Font.Style" is one name.
  std::string DottedName() {
    std::string name = Identifier();
    while (position_ < text_.size() && text_[position_] == '.') {
      ++position_;
      name += '.' + Identifier();
    }
    return name;
  }

  // Reads "object Name: Class" or, without a colon, "object Class", which leaves the name empty.
  // Properties and children may be mixed in the text but go into separate lists, each in its own
  // order. The words "end" and "object" are tested first and so cannot name a property.
  TObjectDescription Object() {
    SkipSpace();
    TObjectDescription object;
    object.line = line_;
    if (Identifier() != "object") Fail("expected 'object'");
    std::string first = Identifier();
    if (Peek() == ':') {
      ++position_;
      object.name = first;
      object.className = Identifier();
    } else {
      object.className = first;
    }
    for (;;) {
      if (AtEnd()) Fail("'end' missing for " + object.name);
      std::size_t mark = position_;
      int markLine = line_;
      std::string word = DottedName();
      if (word == "end") return object;
      if (word == "object") {
        // Goes back to before "object", as the nested call reads that word itself. The line goes
        // back with the position, or lines skipped in between would count twice.
        position_ = mark;
        line_ = markLine;
        object.children.push_back(Object());
        continue;
      }
      TPropertyDescription property;
      property.name = word;
      property.line = markLine;
      Expect('=');
      property.value = Value();
      object.properties.push_back(std::move(property));
    }
  }

  TPropertyValue Value() {
    char c = Peek();
    if (c == '\'' || c == '#') return StringValue();
    if (c == '[') return SetValue();
    if (c == '(') return ListValue();
    if (c == '{') return BinaryValue();
    if (c == '-' || c == '+' || c == '$' || std::isdigit(static_cast<unsigned char>(c)) != 0)
      return Number();
    std::string identifier = DottedName();
    // Matched with exact case: "true" would become an ordinary identifier.
    if (identifier == "True") return true;
    if (identifier == "False") return false;
    return TIdentifier{identifier};
  }

  // Called only on a sign, a '$' or a digit, so the text is never empty. "241" gives an integer,
  // "2.5" a floating-point number and "-$10" gives -16. Numbers out of range are faults.
  TPropertyValue Number() {
    std::size_t start = position_;
    bool negative = text_[position_] == '-';
    if (text_[position_] == '-' || text_[position_] == '+') ++position_;
    if (position_ < text_.size() && text_[position_] == '$') {
      ++position_;
      std::size_t digits = position_;
      while (position_ < text_.size() &&
             std::isxdigit(static_cast<unsigned char>(text_[position_])))
        ++position_;
      std::int64_t value = 0;
      auto [end, error] =
          std::from_chars(text_.data() + digits, text_.data() + position_, value, 16);
      if (error != std::errc() || digits == position_) Fail("bad hexadecimal number");
      return negative ? -value : value;
    }
    while (position_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[position_])) != 0 ||
            text_[position_] == '.' || text_[position_] == 'e' || text_[position_] == 'E'))
      ++position_;
    std::string_view number = text_.substr(start, position_ - start);
    if (number.find_first_of(".eE") != std::string_view::npos) {
      double value = 0;
      // from_chars accepts a minus sign but no plus, so a leading '+' is stepped over. Comparing
      // end with the number's end refuses leftovers, as in "1.2.3".
      auto [end, error] =
          std::from_chars(number.data() + (number[0] == '+'), number.data() + number.size(), value);
      if (error != std::errc() || end != number.data() + number.size()) Fail("bad number");
      return value;
    }
    std::int64_t value = 0;
    auto [end, error] =
        std::from_chars(number.data() + (number[0] == '+'), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) Fail("bad number");
    return value;
  }

  // One string: quoted pieces and character codes that touch, or are joined by +.
  std::string StringValue() {
    std::string result;
    SkipSpace();
    for (;;) {
      char c = position_ < text_.size() ? text_[position_] : '\0';
      if (c == '\'') {
        QuotedPiece(result);
      } else if (c == '#') {
        CharacterCode(result);
      } else {
        Fail("expected a string");
      }
      if (position_ < text_.size() && (text_[position_] == '\'' || text_[position_] == '#'))
        continue;
      // Looking for a '+' may cross spaces and lines. Where none follows, position and line go
      // back together, so the reader stops right behind the string. In a list, 'a' 'b' therefore
      // stays two strings, while 'a' + 'b' is one.
      std::size_t save = position_;
      int saveLine = line_;
      if (Peek() != '+') {
        position_ = save;
        line_ = saveLine;
        return result;
      }
      ++position_;
      SkipSpace();
    }
  }

  // Starts on the opening quote. Two quotes in a row stand for one, so 'It''s' gives It's; a
  // single one ends the piece.
  void QuotedPiece(std::string& result) {
    ++position_;
    for (;;) {
      if (position_ >= text_.size() || text_[position_] == '\n') Fail("unterminated string");
      char c = text_[position_++];
      if (c != '\'') {
        result += c;
      } else if (position_ < text_.size() && text_[position_] == '\'') {
        result += '\'';
        ++position_;
      } else {
        return;
      }
    }
  }

  void CharacterCode(std::string& result) {
    ++position_;
    std::size_t digits = position_;
    while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_])))
      ++position_;
    unsigned code = 0;
    auto [end, error] = std::from_chars(text_.data() + digits, text_.data() + position_, code);
    if (error != std::errc() || digits == position_ || code > 0xFFFF) Fail("bad character code");
    // Codes up to 255 go in as one byte just as they are, so #13 adds the byte 13. Larger ones are
    // taken as one UTF-16 unit and converted to system text.
    if (code < 256)
      result += static_cast<char>(code);
    else
      result += ToSystemText(QString(QChar(static_cast<char16_t>(code))));
  }

  TPropertyValue SetValue() {
    Expect('[');
    TIdentifierSet set;
    if (Peek() == ']') {
      ++position_;
      return set;
    }
    for (;;) {
      set.names.push_back(Identifier());
      char c = Peek();
      // At the end of the text this steps one past it, which does no harm: c is then '\0' and the
      // next lines fail without reading on. After a comma a name must follow, so [a,] is a fault.
      ++position_;
      if (c == ']') return set;
      if (c != ',') Fail("expected ',' or ']'");
    }
  }

  TPropertyValue ListValue() {
    Expect('(');
    TStringsValue lines;
    while (Peek() != ')') {
      // Tested here because Peek's '\0' also enters the loop, where StringValue would report a
      // missing string instead of the missing bracket.
      if (AtEnd()) Fail("')' missing");
      lines.lines.push_back(StringValue());
    }
    ++position_;
    return lines;
  }

  TPropertyValue BinaryValue() {
    Expect('{');
    TBinaryData data;
    // The first digit of a pair, or -1 between pairs. Spaces and line breaks may fall anywhere,
    // even within a pair: "0A" gives 0 * 16 + 10 = 10.
    int high = -1;
    for (;;) {
      SkipSpace();
      if (position_ >= text_.size()) Fail("'}' missing");
      char c = text_[position_++];
      if (c == '}') break;
      int digit = std::isdigit(static_cast<unsigned char>(c)) != 0 ? c - '0'
                  : (c >= 'A' && c <= 'F')                         ? c - 'A' + 10
                  : (c >= 'a' && c <= 'f')                         ? c - 'a' + 10
                                                                   : -1;
      if (digit < 0) Fail("bad binary data");
      if (high < 0) {
        high = digit;
      } else {
        data.bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
        high = -1;
      }
    }
    if (high >= 0) Fail("odd number of hexadecimal digits");
    return data;
  }

  std::string_view text_;
  std::size_t position_ = 0;
  int line_ = 1;
};

}  // namespace

TObjectDescription ParseFormDescription(std::string_view text) { return Parser(text).Document(); }

}  // namespace vcl
