// The X display the end-to-end tests run on, through xdotool and ImageMagick's import:
// finding the program's windows, clicking and pressing keys, and grabbing a window's pixels.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace screen {

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

// Whether a display is there to test on (DISPLAY set and answering).
bool Available();

// The visible windows of process `pid` whose title is exactly `title`.
std::vector<std::string> VisibleWindows(int pid, const std::string& title);
// The first visible window of process `pid` titled `title` within `timeout`.
std::optional<std::string> WaitForWindow(int pid, const std::string& title,
                                         std::chrono::milliseconds timeout);
Geometry WindowGeometry(const std::string& window);

void Click(int x, int y);
// Gives `window` the keyboard focus and presses `key` (xdotool's key names).
void PressKey(const std::string& window, const std::string& key);

// The window's pixels once they have stopped changing (the first paint is done).
std::string SettledPixels(const std::string& window);

}  // namespace screen
