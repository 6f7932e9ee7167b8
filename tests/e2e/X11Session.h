// The end-to-end tests' view of the X display that test.sh provides: windows found by title
// with xdotool, their geometry from xwininfo, keys and clicks as a user gives them, closing
// a window as a window manager's close box does, screenshots.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct WindowGeometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowGeometry&) const = default;
};

class X11Session {
 public:
  // True when DISPLAY names a display that answers.
  static bool Available();

  // The mapped windows whose title is exactly `title`.
  static std::vector<unsigned long> VisibleWindows(const std::string& title);
  // Waits up to `timeout` for such a window; returns it, or nothing.
  static std::optional<unsigned long> WaitForWindow(const std::string& title,
                                                    std::chrono::milliseconds timeout);
  // Waits until no such window is mapped; false on timeout.
  static bool WaitForNoWindow(const std::string& title, std::chrono::milliseconds timeout);

  static WindowGeometry Geometry(unsigned long window);
  // Gives the window the keyboard focus and presses the key (xdotool key names: "Return").
  static void PressKey(unsigned long window, const std::string& key);
  // Gives the window the keyboard focus and types the text as from the keyboard. The text
  // goes to xdotool on its standard input, so no command line shows it (a password).
  static void Type(unsigned long window, const std::string& text);
  // True while the window is mapped and viewable.
  static bool Mapped(unsigned long window);
  // Presses the key on a box until it goes (a key that comes before the box takes input is
  // lost); false if it is still there after a few seconds.
  static bool Answer(unsigned long box, const std::string& key);
  // Moves the pointer to the screen point and clicks the left button there.
  static void Click(int x, int y);
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager's close box does.
  static void Close(unsigned long window);
  // Saves the whole screen as a PNG.
  static void Screenshot(const std::string& path);
};
