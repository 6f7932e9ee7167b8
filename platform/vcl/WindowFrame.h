// The frame that the window manager puts around a top-level window, known before the window
// is first shown, so that a window can be sized and placed by its outer frame from the
// start, as the classic framework's windows are.
#pragma once

#include <QMargins>
#include <QPoint>

class QWidget;

namespace vcl {

// The frame's widths on each side (title bar included) around `window`, a top-level widget.
// A window that is shown already has its frame measured; one not yet shown is asked of the
// window manager before it is mapped (_NET_REQUEST_FRAME_EXTENTS) or, off X11, of the
// platform; either creates the native window. Zero for a frameless window, without a window
// manager, and where the window manager gives no answer within a fifth of a second.
QMargins FrameMargins(QWidget& window);

// Tells the window manager that the frameless top-level `window` may be closed but neither
// moved, resized, minimised nor maximised (its Motif hints; Qt's own offer every function to a
// window without a frame). Creates the native window; does nothing off X11.
void OfferOnlyClosing(QWidget& window);

// Moves `window` so that its outer frame's top-left corner is at `corner` (screen pixels).
void MoveFrameTo(QWidget& window, const QPoint& corner);

}  // namespace vcl
