/*
 * Converts values from a form description into colours, fonts and cursors, maps these to their Qt
 * counterparts, and loads embedded pictures. Names are matched exactly, case included, and an
 * unknown colour, cursor, character set or style name throws EReadError; a value of the wrong kind
 * makes std::get throw std::bad_variant_access, which nothing here catches. The font setters store
 * first and then notify through OnChange, so a handler that calls ToQFont sees the new state. Both
 * picture loaders build their path and reader with the same two helpers.
 */
#include "Graphics.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "SysUtils.h"

namespace vcl {
namespace {

struct NamedColor {
  std::string_view name;
  TColor color;
};
// A colour can be read by name only if it is listed here. The size must follow the list: a larger
// number would leave entries with an empty name and colour 0.
constexpr std::array<NamedColor, 16> kNamedColors = {{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clNavy", clNavy},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clWindow", clWindow},
    {"clWindowText", clWindowText},
    {"clBtnFace", clBtnFace},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
}};

// Red sits in the low byte, so clNavy (0x800000) gives red 0, green 0, blue 128. The top byte is
// ignored.
QColor FromColorWord(std::uint32_t word) {
  return QColor(static_cast<int>(word & 0xFF), static_cast<int>((word >> 8) & 0xFF),
                static_cast<int>((word >> 16) & 0xFF));
}

// The results use the same blue-green-red order as TColor: 0xE1FFFF is red 255, green 255, blue
// 225, a pale yellow.
std::uint32_t SystemColorWord(TColor color) {
  switch (color) {
    case clWindow:
      return 0xFFFFFF;
    case clInfoBk:
      return 0xE1FFFF;
    case clBtnFace:
      return 0xC0C0C0;
    default:  // window text, info text and the rest of the scheme's text colours
      return 0x000000;
  }
}

}  // namespace

QColor ToQColor(TColor color) {
  auto word = static_cast<std::uint32_t>(color);
  // The high bit is tested on the unsigned word because TColor is signed. clBtnFace (0x8000000F)
  // has it set and becomes 0xC0C0C0; clRed goes through unchanged.
  return FromColorWord((word & 0x80000000u) != 0 ? SystemColorWord(color) : word);
}

TColor ColorFromValue(const TPropertyValue& value) {
  // The cast keeps the low 32 bits, so a system colour written as the positive number 2147483653
  // (0x80000005) becomes clWindow.
  if (const auto* number = std::get_if<std::int64_t>(&value)) return static_cast<TColor>(*number);
  const std::string& name = std::get<TIdentifier>(value).name;
  for (const NamedColor& named : kNamedColors)
    if (named.name == name) return named.color;
  throw EReadError("unknown colour " + name);
}

void TFont::SetName(std::string name) {
  name_ = std::move(name);
  Changed();
}
void TFont::SetHeight(int height) {
  height_ = height;
  Changed();
}
// Rounding makes this approximate: height -11 is 8.25 points and reads as 8, while SetSize(8)
// computes 10.67 and stores -11. A positive cell height yields a negative size.
int TFont::Size() const { return static_cast<int>(std::lround(-height_ * 72.0 / 96.0)); }
void TFont::SetSize(int points) { SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0))); }
void TFont::SetStyle(TFontStyles style) {
  style_ = style;
  Changed();
}
void TFont::SetColor(TColor color) {
  color_ = color;
  Changed();
}
void TFont::SetCharset(int charset) {
  charset_ = charset;
  Changed();
}

// Fields are copied directly rather than through the setters, so OnChange runs once, after all
// five are in place.
void TFont::Assign(const TFont& other) {
  name_ = other.name_;
  height_ = other.height_;
  style_ = other.style_;
  color_ = other.color_;
  charset_ = other.charset_;
  Changed();
}

void TFont::Changed() {
  if (OnChange) OnChange();
}

// Colour and character set do not enter the QFont; code that draws has to take them from the
// TFont.
QFont TFont::ToQFont() const {
  QFont font;
  if (name_ == "MS Sans Serif")
    font.setFamilies({"Liberation Sans", "DejaVu Sans"});
  else if (name_ == "Terminal")
    font.setFamilies({"DejaVu Sans Mono"});
  else
    font.setFamilies({QString::fromStdString(name_), "DejaVu Sans"});
  // A positive height counts the internal leading too, about a fifth of the cell.
  int pixels = height_ < 0 ? -height_ : std::max(1, height_ * 4 / 5);
  // Height -11 gives 11 pixels and 16 gives 16 * 4 / 5 = 12. Height 0 ends up as 1, since Qt needs
  // a pixel size above zero.
  font.setPixelSize(std::max(1, pixels));
  font.setBold((style_ & fsBold) != 0);
  font.setItalic((style_ & fsItalic) != 0);
  font.setUnderline((style_ & fsUnderline) != 0);
  font.setStrikeOut((style_ & fsStrikeOut) != 0);
  font.setStyleHint(name_ == "Terminal" ? QFont::TypeWriter : QFont::SansSerif);
  return font;
}

// Returns false for a name it does not know, leaving the font untouched and the decision to the
// caller.
bool TFont::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "Name") {
    SetName(std::get<std::string>(value));
  } else if (name == "Height") {
    SetHeight(static_cast<int>(std::get<std::int64_t>(value)));
  } else if (name == "Size") {
    // Size is stored as a height, so if both are set, the later one wins.
    SetSize(static_cast<int>(std::get<std::int64_t>(value)));
  } else if (name == "Color") {
    SetColor(ColorFromValue(value));
  } else if (name == "Charset") {
    const std::string& charset = std::get<TIdentifier>(value).name;
    if (charset == "DEFAULT_CHARSET")
      SetCharset(DEFAULT_CHARSET);
    else if (charset == "OEM_CHARSET")
      SetCharset(OEM_CHARSET);
    else
      throw EReadError("unknown character set " + charset);
  } else if (name == "Style") {
    // Flags are gathered before the font is touched: an unknown one throws with the old style
    // intact, and an empty set clears the style.
    TFontStyles style = 0;
    for (const std::string& flag : std::get<TIdentifierSet>(value).names) {
      if (flag == "fsBold")
        style |= fsBold;
      else if (flag == "fsItalic")
        style |= fsItalic;
      else if (flag == "fsUnderline")
        style |= fsUnderline;
      else if (flag == "fsStrikeOut")
        style |= fsStrikeOut;
      else
        throw EReadError("unknown font style " + flag);
    }
    SetStyle(style);
  } else {
    return false;
  }
  return true;
}

Qt::CursorShape ToQtCursor(TCursor cursor) {
  switch (cursor) {
    case crCross:
      return Qt::CrossCursor;
    case crIBeam:
      return Qt::IBeamCursor;
    case crSizeAll:
      return Qt::SizeAllCursor;
    case crHourGlass:
      return Qt::WaitCursor;
    case crDrag:
      return Qt::DragMoveCursor;
    case crNoDrop:
      return Qt::ForbiddenCursor;
    case crHandPoint:
      return Qt::PointingHandCursor;
    // crDefault, crArrow and any number without a case get the arrow.
    default:
      return Qt::ArrowCursor;
  }
}

TCursor CursorFromValue(const TPropertyValue& value) {
  static constexpr std::array<std::pair<std::string_view, TCursor>, 9> kNames = {{
      {"crDefault", crDefault},
      {"crArrow", crArrow},
      {"crCross", crCross},
      {"crIBeam", crIBeam},
      {"crSizeAll", crSizeAll},
      {"crHourGlass", crHourGlass},
      {"crDrag", crDrag},
      {"crNoDrop", crNoDrop},
      {"crHandPoint", crHandPoint},
  }};
  // Unlike a colour, a cursor is accepted only as an identifier, not as a number.
  const std::string& name = std::get<TIdentifier>(value).name;
  for (const auto& [cursorName, cursor] : kNames)
    if (cursorName == name) return cursor;
  throw EReadError("unknown cursor " + name);
}

static QString ResourcePath(std::string_view resourceName) {
  return QStringLiteral(":/resources/") +
         QString::fromUtf8(resourceName.data(), static_cast<qsizetype>(resourceName.size()));
}

// A reader of the named format only: one left to find its format asks every image format
// plugin, loading each (and, for a name without a suffix, the MIME database too).
static std::unique_ptr<QImageReader> ReaderOf(const QString& path, const QByteArray& format) {
  auto reader = std::make_unique<QImageReader>(path, format);
  reader->setAutoDetectImageFormat(false);
  return reader;
}

QImage LoadResourceImage(std::string_view resourceName) {
  const QString path = ResourcePath(resourceName);
  const QImage image = ReaderOf(path, QFileInfo(path).suffix().toLatin1())->read();
  if (image.isNull()) throw EReadError("no image resource " + std::string(resourceName));
  return image;
}

QIcon LoadResourceIcon(std::string_view resourceName) {
  const QString path = ResourcePath(resourceName);
  if (!QFile::exists(path)) throw EReadError("no icon resource " + std::string(resourceName));
  // The format is fixed because a name such as MAINICON has no suffix to take it from.
  const auto reader = ReaderOf(path, "ico");
  QIcon icon;
  // An icon file can hold several sizes; each is added, so Qt can pick the one that fits. The
  // first is read before any jump.
  do {
    icon.addPixmap(QPixmap::fromImage(reader->read()));
  } while (reader->jumpToNextImage());
  return icon;
}

}  // namespace vcl
