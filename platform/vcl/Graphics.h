// Colours, fonts, cursors and pictures of the framework, and how they map onto Qt.
#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "PropertyValue.h"

namespace vcl {

// The platform's colour word: 0x00BBGGRR (low byte red); the high bit marks a system colour.
using TColor = std::int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clWindow = static_cast<TColor>(0x80000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
inline constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
inline constexpr TColor clInfoText = static_cast<TColor>(0x80000017);
inline constexpr TColor clInfoBk = static_cast<TColor>(0x80000018);

// System colours take the classic Windows scheme, so designs look as they were drawn.
QColor ToQColor(TColor color);
// Reads a colour as a description writes it: a name (clBlack) or a number.
TColor ColorFromValue(const TPropertyValue& value);

inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int OEM_CHARSET = 255;

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// A font as the framework describes it. Height < 0 is the character height in pixels, > 0
// the cell height; "MS Sans Serif" is drawn with Liberation Sans or DejaVu Sans and
// "Terminal" with DejaVu Sans Mono, at the same pixel heights.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  int Height() const { return height_; }
  void SetHeight(int height);
  // Points at 96 pixels per inch.
  int Size() const;
  void SetSize(int points);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  int Charset() const { return charset_; }
  void SetCharset(int charset);

  QFont ToQFont() const;
  // Sets one sub-property ("Name", "Height", "Color" ...) as a description writes it.
  bool SetProperty(std::string_view name, const TPropertyValue& value);
  // Copies the face, size, style, colour and character set, not the change handler.
  void Assign(const TFont& other);

  std::function<void()> OnChange;

 private:
  void Changed();

  std::string name_ = "MS Sans Serif";
  int height_ = -11;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
  int charset_ = DEFAULT_CHARSET;
};

// Mouse pointer shapes, by the framework's numbers.
enum TCursor : int {
  crDefault = 0,
  crArrow = -2,
  crCross = -3,
  crIBeam = -4,
  crSizeAll = -22,
  crHourGlass = -11,
  crDrag = -12,
  crNoDrop = -13,
  crHandPoint = -21,
};
Qt::CursorShape ToQtCursor(TCursor cursor);
TCursor CursorFromValue(const TPropertyValue& value);

// Images are kept as files among the embedded resources (":/resources/<name>"); a
// description names them with Picture.ResourceName or Icon.ResourceName.
QImage LoadResourceImage(std::string_view resourceName);
QIcon LoadResourceIcon(std::string_view resourceName);

}  // namespace vcl
