/*
 * Captures a rectangle of the root window and compares it with a stored picture, again and again
 * until the wanted answer comes or time runs out.
 */
#include "PaintWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <utility>

PaintWatch::PaintWatch(Display* display, std::vector<std::uint32_t> picture, int width, int height,
                       int left, int top)
    : display_(display),
      picture_(std::move(picture)),
      width_(width),
      height_(height),
      left_(left),
      top_(top) {}

bool PaintWatch::Shows() const {
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), left_, top_, width_, height_,
                            AllPlanes, ZPixmap);
  // A failed capture counts as not shown, so WaitUntilGone takes it as gone.
  if (image == nullptr) return false;
  bool same = true;
  // Rows lie end to end: at width 160, x 3 and y 2 give entry 323. The first mismatch ends both
  // loops.
  for (int y = 0; y < height_ && same; ++y)
    for (int x = 0; x < width_ && same; ++x)
      same = (XGetPixel(image, x, y) & 0xFFFFFF) == picture_[y * width_ + x];
  XDestroyImage(image);
  return same;
}

bool PaintWatch::WaitFor(bool shown, double seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The screen is checked before the clock, so even zero seconds allows one look.
  while (Shows() != shown) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(250);
  }
  return true;
}

bool PaintWatch::WaitUntilShown(double seconds) const { return WaitFor(true, seconds); }
bool PaintWatch::WaitUntilGone(double seconds) const { return WaitFor(false, seconds); }
