// Watches a rectangle of the X screen for a picture: true once the screen shows exactly the
// picture's pixels there, which is when a window that draws it has been painted.
#pragma once

#include <cstdint>
#include <vector>

struct _XDisplay;  // Xlib's Display

class PaintWatch {
 public:
  // `picture` (`width` x `height`, rows top first, 0xRRGGBB) is what the screen is to show
  // with its top-left corner at (left, top).
  PaintWatch(_XDisplay* display, std::vector<std::uint32_t> picture, int width, int height,
             int left, int top);

  bool Shows() const;
  // Polls until the screen shows the picture (true) or `seconds` have passed (false).
  bool WaitUntilShown(double seconds) const;
  // Polls until the picture has gone from the screen; false if it is still there.
  bool WaitUntilGone(double seconds) const;

 private:
  bool WaitFor(bool shown, double seconds) const;

  _XDisplay* display_;
  std::vector<std::uint32_t> picture_;
  int width_;
  int height_;
  int left_;
  int top_;
};
