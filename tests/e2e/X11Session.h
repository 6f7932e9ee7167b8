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

// The widths of a window manager's frame around a window, title bar included.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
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
  // The frame the window manager has put around the window (_NET_FRAME_EXTENTS); waits up
  // to `timeout` for it to be set, nothing if it is not.
  static std::optional<FrameExtents> WaitForFrame(unsigned long window,
                                                  std::chrono::milliseconds timeout);
  // The window's outer geometry: its client area grown by the frame.
  static WindowGeometry OuterGeometry(unsigned long window, const FrameExtents& frame);
  // True when a window manager runs on the display (_NET_SUPPORTING_WM_CHECK).
  static bool WindowManagerRuns();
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
  // What xprop shows of the window's property (for instance "_NET_WM_ALLOWED_ACTIONS"), empty
  // where it is not set.
  static std::string Property(unsigned long window, const std::string& name);
  // Drags from one screen point to another with Alt held, by which a window manager moves
  // a window (button 1) or resizes it (button 3).
  static void AltDrag(int fromX, int fromY, int toX, int toY, int button);
  // Pings the window as a window manager does (_NET_WM_PING) and waits up to `timeout` for
  // its answer; returns the time it took, or nothing.
  static std::optional<std::chrono::milliseconds> Ping(unsigned long window,
                                                       std::chrono::milliseconds timeout);
  // Lays a white window over the screen rectangle for `duration`, then takes it away, as a
  // window dragged over another does.
  static void Cover(const WindowGeometry& area, std::chrono::milliseconds duration);
  // Moves the pointer to the screen point and clicks the left button there.
  static void Click(int x, int y);
  // Asks the window manager to minimise the window (WM_CHANGE_STATE), as its title bar's
  // button does.
  static void Minimize(unsigned long window);
  // Asks the window manager to activate the window (_NET_ACTIVE_WINDOW), as a task bar's
  // button does; a minimised window comes back.
  static void Activate(unsigned long window);
  // Asks the window to close (WM_DELETE_WINDOW), as a window manager's close box does.
  static void Close(unsigned long window);
  // Sets the X resources that programs read at start (the root window's RESOURCE_MANAGER,
  // for instance "Xft.dpi:\t144\n"); an empty text removes them.
  static void SetResources(const std::string& resources);
  // The window's pixels, 3 bytes (red, green, blue) per pixel, row by row.
  static std::string Pixels(unsigned long window, const std::string& scratchFile);
  // Saves the whole screen as a PNG.
  static void Screenshot(const std::string& path);
};
