// The standard text controls: TLabel and TMemo.
#pragma once

#include <string>
#include <vector>

#include "Controls.h"

namespace vcl {

class CellTextView;

// A line of text painted on its parent. The caption's '&' is the accelerator mark: one '&'
// is hidden and underlines the next character, "&&" shows one '&'. With AutoSize the label
// takes the size of its text (an empty caption is as high as a line); without it a longer
// text is cut at the right edge. Transparent labels paint only their letters.
class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool show);

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;
  void Loaded() override;

 protected:
  void TextChanged() override;
  void FontChanged() override;

 private:
  class LabelWidget;
  friend class LabelWidget;
  int TextFlags() const;
  void AdjustBounds();

  bool autoSize_ = true;
  bool transparent_ = false;
  bool wordWrap_ = false;
  bool showAccelChar_ = true;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

class TMemo;

// The lines of a memo, kept as the bytes they were given.
class TMemoLines {
 public:
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const { return lines_.at(index); }
  // Appends a line at the end of the text.
  void Add(std::string line);
  void Clear();
  // All lines, each followed by a carriage return and line feed.
  std::string Text() const;

 private:
  friend class TMemo;
  TMemo& memo_;
  std::vector<std::string> lines_;
};

// A multi-line edit box, drawn on a grid of character cells (CellTextView). With an OEM
// character set font the bytes are drawn as the code page 437 glyphs in the terminal font's
// cells (8 x 12 for a height of 12: two thirds as wide as high), the line and block glyphs
// as shapes that join; otherwise they are text in the system's character set, in cells as
// wide as the font's average character. Read-only is the only mode: nothing here edits.
class TMemo : public TWinControl {
 public:
  explicit TMemo(TComponent* owner);

  TMemoLines& Lines() { return lines_; }
  const TMemoLines& Lines() const { return lines_; }
  // Always read-only; asking for an editable memo is an EReadError.
  bool ReadOnly() const { return true; }
  void SetReadOnly(bool readOnly);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle scrollBars);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  CellTextView* View() const;

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;

 protected:
  void FontChanged() override;
  void ColorChanged() override;

 private:
  friend class TMemoLines;
  QString Display(const std::string& line) const;
  void AppendLine(const std::string& line);
  void UpdateCellSize();
  void Redisplay();

  TMemoLines lines_{*this};
  TScrollStyle scrollBars_ = ssNone;
  bool wordWrap_ = true;
};

}  // namespace vcl
