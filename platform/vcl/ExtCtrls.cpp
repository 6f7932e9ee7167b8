/*
 * Paints a bevelled panel and a picture, each through a small QWidget that reads its state from
 * the control that made it. Setters store the new value and invalidate the control, and the next
 * paint event draws from what is stored. Both classes take their own properties by name from a
 * form description and leave other names to their base class.
 */
#include "ExtCtrls.h"

#include <QPaintEvent>
#include <QPainter>
#include <array>

#include "SysUtils.h"
#include "SystemText.h"

namespace vcl {
namespace {

// The position in kBevels is the enum's value, so the names must stay in the order of TPanelBevel:
// "bvRaised" is found at 2, which is bvRaised. A value that is not an identifier makes std::get
// throw.
TPanelBevel BevelFromValue(const TPropertyValue& value) {
  static constexpr std::array<std::string_view, 4> kBevels = {"bvNone", "bvLowered", "bvRaised",
                                                              "bvSpace"};
  const std::string& bevel = std::get<TIdentifier>(value).name;
  auto found = std::find(kBevels.begin(), kBevels.end(), bevel);
  if (found == kBevels.end()) throw EReadError("unknown bevel " + bevel);
  return static_cast<TPanelBevel>(found - kBevels.begin());
}

// Shrinks area by the pixel the bevel takes on each side, so that the next bevel or the caption
// fits inside it. bvSpace takes the pixel without drawing, and bvNone takes nothing. A 100 × 40
// panel with a raised outer and a lowered inner bevel leaves 96 × 36 for the caption.
void DrawBevel(QPainter& painter, QRect& area, TPanelBevel bevel) {
  if (bevel != bvLowered && bevel != bvRaised) {
    if (bevel == bvSpace) area.adjust(1, 1, -1, -1);
    return;
  }
  QColor light = bevel == bvRaised ? Qt::white : QColor(128, 128, 128);
  QColor dark = bevel == bvRaised ? QColor(128, 128, 128) : Qt::white;
  painter.setPen(light);
  painter.drawLine(area.topLeft(), area.topRight());
  painter.drawLine(area.topLeft(), area.bottomLeft());
  // Drawn second, these lines take the top-right and bottom-left corners, which both pairs share.
  painter.setPen(dark);
  painter.drawLine(area.bottomLeft(), area.bottomRight());
  painter.drawLine(area.topRight(), area.bottomRight());
  area.adjust(1, 1, -1, -1);
}

}  // namespace

class TPanel::PanelWidget : public QWidget {
 public:
  TPanel* panel = nullptr;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (panel == nullptr) return;
    QPainter painter(this);
    QRect area = rect();
    painter.fillRect(area, ToQColor(panel->Color()));
    // Outer before inner, since each call narrows the area for what follows.
    DrawBevel(painter, area, panel->bevelOuter_);
    DrawBevel(painter, area, panel->bevelInner_);
    painter.setFont(font());
    painter.setPen(ToQColor(panel->Font().Color()));
    painter.drawText(area, Qt::AlignCenter, FromSystemText(panel->Caption()));
  }
};

// The panel fills its whole area, so nothing behind it is painted with it.
TPanel::TPanel(TComponent* owner) : TWinControl(owner, new PanelWidget) {
  static_cast<PanelWidget*>(Widget())->panel = this;
  Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetBevelOuter(TPanelBevel bevel) {
  bevelOuter_ = bevel;
  Invalidate();
}

void TPanel::SetBevelInner(TPanelBevel bevel) {
  bevelInner_ = bevel;
  Invalidate();
}

bool TPanel::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "BevelOuter")
    SetBevelOuter(BevelFromValue(value));
  else if (name == "BevelInner")
    SetBevelInner(BevelFromValue(value));
  else
    return TWinControl::SetProperty(name, value);
  return true;
}

class TImage::ImageWidget : public QWidget {
 public:
  TImage* image = nullptr;

 protected:
  // Only the exposed part, from the picture in the screen's format: the 256-colour artwork
  // would otherwise be converted whole for every repaint behind a changing label.
  void paintEvent(QPaintEvent* event) override {
    if (image == nullptr || image->picture_.isNull()) return;
    // Made once and kept until SetPicture clears it.
    if (image->screenPicture_.isNull()) image->screenPicture_ = QPixmap::fromImage(image->picture_);
    QPainter painter(this);
    // The same rectangle serves as target and source, which keeps the picture unscaled with its
    // top-left corner at the control's.
    painter.drawPixmap(event->rect(), image->screenPicture_, event->rect());
  }
};

TImage::TImage(TComponent* owner) : TControl(owner, new ImageWidget) {
  static_cast<ImageWidget*>(Widget())->image = this;
}

void TImage::SetPicture(QImage picture) {
  picture_ = std::move(picture);
  // Without this the next paint would still show the previous picture.
  screenPicture_ = QPixmap();
  if (autoSize_ && !picture_.isNull()) Widget()->resize(picture_.size());
  Invalidate();
}

// Switching AutoSize off keeps the present size. Since SetPicture resizes too, a description may
// give AutoSize and the picture in either order.
void TImage::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_ && !picture_.isNull()) Widget()->resize(picture_.size());
}

bool TImage::SetProperty(std::string_view name, const TPropertyValue& value) {
  if (name == "Picture.ResourceName")
    SetPicture(LoadResourceImage(std::get<std::string>(value)));
  else if (name == "AutoSize")
    SetAutoSize(std::get<bool>(value));
  else
    return TControl::SetProperty(name, value);
  return true;
}

}  // namespace vcl
