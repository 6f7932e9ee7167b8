// TPanel, a frame that holds controls, and TImage, a picture.
#pragma once

#include <QImage>
#include <QPixmap>

#include "Controls.h"

namespace vcl {

enum TPanelBevel { bvNone, bvLowered, bvRaised, bvSpace };

// Paints its colour, its bevels and its caption centred in the font's colour.
class TPanel : public TWinControl {
 public:
  explicit TPanel(TComponent* owner);

  TPanelBevel BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TPanelBevel bevel);
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelInner(TPanelBevel bevel);

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;

 private:
  class PanelWidget;
  TPanelBevel bevelOuter_ = bvRaised;
  TPanelBevel bevelInner_ = bvNone;
};

// Draws its picture at its natural size at the top-left corner; with AutoSize the control
// takes the picture's size. The picture is an embedded resource (Picture.ResourceName).
class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);

  const QImage& Picture() const { return picture_; }
  void SetPicture(QImage picture);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  bool SetProperty(std::string_view name, const TPropertyValue& value) override;

 private:
  class ImageWidget;
  QImage picture_;
  QPixmap screenPicture_;  // picture_ converted for drawing, made at the first paint
  bool autoSize_ = false;
};

}  // namespace vcl
