/*
 * Carries a control's colours into its widget's Qt palette and draws the two-pixel borders. The
 * two border functions only choose four colours for the state asked for; DrawEdge turns them into
 * an outer and an inner ring.
 */
#include "ControlLook.h"

#include <QPalette>

namespace vcl {
namespace {

// The classic scheme's edge colours.
const QColor kDarkShadow(0, 0, 0);
const QColor kShadow(128, 128, 128);
const QColor kLight(192, 192, 192);
const QColor kHighlight(255, 255, 255);

// Two-pixel edge: `outerTopLeft` and `outerBottomRight` on the outer ring, the inner pair
// one pixel in.
void DrawEdge(QPainter& painter, const QRect& rect, const QColor& outerTopLeft,
              const QColor& outerBottomRight, const QColor& innerTopLeft,
              const QColor& innerBottomRight) {
  // The bottom and right lines are drawn last, so the bottom-left and top-right corner pixels take
  // their colour.
  auto ring = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
  };
  ring(rect, outerTopLeft, outerBottomRight);
  // One pixel in on each side: a 20 x 10 rectangle gets an inner ring of 18 x 8.
  ring(rect.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
}

}  // namespace

void ApplyControlPalette(QWidget& widget, const TControl& control) {
  const QColor background = ToQColor(control.Color());
  const QColor text = ToQColor(control.Font().Color());
  QPalette palette = widget.palette();
  // Both groups get the same colours, so a selection looks alike whether or not the window is
  // active.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, background);
    palette.setColor(group, QPalette::Window, background);
    palette.setColor(group, QPalette::Button, background);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::ButtonText, text);
    palette.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
    palette.setColor(group, QPalette::HighlightedText, Qt::white);
  }
  // A disabled widget keeps its background; only its text turns grey.
  palette.setColor(QPalette::Disabled, QPalette::Base, background);
  palette.setColor(QPalette::Disabled, QPalette::Window, background);
  palette.setColor(QPalette::Disabled, QPalette::Button, background);
  palette.setColor(QPalette::Disabled, QPalette::Text, kShadow);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, kShadow);
  widget.setPalette(palette);
  widget.update();
}

void DrawFieldBorder(QPainter& painter, const QRect& rect, bool flat, const QColor& background) {
  // The inner ring in the background colour merges with the field, leaving one dark line while the
  // border still takes two pixels.
  if (flat)
    DrawEdge(painter, rect, kDarkShadow, kDarkShadow, background, background);
  else
    DrawEdge(painter, rect, kShadow, kHighlight, kDarkShadow, kLight);
}

void DrawButtonBorder(QPainter& painter, const QRect& rect, bool flat, bool down) {
  // The outer line stays dark in both states; a press shows in the inner top and left lines.
  if (flat)
    DrawEdge(painter, rect, kDarkShadow, kDarkShadow, down ? kShadow : kLight, kLight);
  else if (down)
    DrawEdge(painter, rect, kDarkShadow, kHighlight, kShadow, kLight);
  else
    DrawEdge(painter, rect, kHighlight, kDarkShadow, kLight, kShadow);
}

}  // namespace vcl
