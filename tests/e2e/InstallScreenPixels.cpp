/*
 * Counts the pixels of a screen rectangle that pass the caller's test, over a display connection
 * opened and closed within the call.
 */
#include "InstallScreenPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

int CountScreenPixels(int left, int top, int width, int height,
                      const std::function<bool(unsigned, unsigned, unsigned)>& wanted) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 0;
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), left, top, width, height, AllPlanes, ZPixmap);
  int count = 0;
  if (image != nullptr) {
    // Needs no shift, as pixel bits and mask share a position: with mask 0xFF00, 0x8000 * 255 /
    // 0xFF00 gives 128.
    auto channel = [](unsigned long pixel, unsigned long mask) {
      return static_cast<unsigned>((pixel & mask) * 255 / mask);
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        unsigned long pixel = XGetPixel(image, x, y);
        count += wanted(channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                        channel(pixel, image->blue_mask));
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return count;
}
