// The look shared by the directory page's controls: the classic colour roles of a control's
// widget, and its border, flat (one dark line) inside a parent whose children draw flat,
// otherwise the classic sunken or raised 3-D edge. Every border takes two pixels, so the
// contents stay in place whichever way it is drawn.
#pragma once

#include <QPainter>
#include <QRect>
#include <QWidget>

#include "Controls.h"

namespace vcl {

inline constexpr int kBorderWidth = 2;

// The control's colour as the background (base, window, button) and its font's colour as
// the text; selections in the classic navy and white.
void ApplyControlPalette(QWidget& widget, const TControl& control);

// The border of an entry field or a list: sunken.
void DrawFieldBorder(QPainter& painter, const QRect& rect, bool flat, const QColor& background);
// The border of a push button: raised, or pressed in while it is down.
void DrawButtonBorder(QPainter& painter, const QRect& rect, bool flat, bool down);

}  // namespace vcl
