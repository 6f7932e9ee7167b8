/*
 * Works the display by running command-line tools through the shell and reading what they print.
 * Window ids stay the strings xdotool printed: VisibleWindows and WaitForWindow return them, and
 * the geometry, key and pixel calls put them into their own commands. A query that fails prints
 * nothing, which reads as no windows, a zero geometry or empty pixels.
 */
#include "Screen.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace screen {
namespace {

// Runs a shell command and returns what it printed.
std::string Output(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    // Appended by count, not as a C string, so zero bytes in grabbed pixels are kept.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, got);
    }
    pclose(pipe);
  }
  return output;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

bool Available() {
  const char* display = std::getenv("DISPLAY");
  return display != nullptr && *display != '\0' &&
         std::system("xdotool getdisplaygeometry >/dev/null 2>&1") == 0;
}

std::vector<std::string> VisibleWindows(int pid, const std::string& title) {
  // Without --all, xdotool would accept a window that matches just one of the conditions. The
  // title is used as a regular expression between the anchors.
  return Lines(Output("xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                      " --name '^" + title + "$' 2>/dev/null"));
}

std::optional<std::string> WaitForWindow(int pid, const std::string& title,
                                         std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The search comes before the clock is read, so even a zero timeout looks once.
  do {
    const std::vector<std::string> windows = VisibleWindows(pid, title);
    if (!windows.empty()) return windows.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

Geometry WindowGeometry(const std::string& window) {
  Geometry geometry;
  for (const std::string& line : Lines(Output("xdotool getwindowgeometry --shell " + window))) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string name = line.substr(0, equals);
    // For "WIDTH=640", equals is 5 and atoi reads from offset 6, giving 640. Names not listed
    // below are ignored, and a missing one leaves its field at 0.
    const int value = std::atoi(line.c_str() + equals + 1);
    if (name == "X") geometry.x = value;
    if (name == "Y") geometry.y = value;
    if (name == "WIDTH") geometry.width = value;
    if (name == "HEIGHT") geometry.height = value;
  }
  return geometry;
}

void Click(int x, int y) {
  // --sync waits for the pointer to move before the click is sent.
  std::system(
      ("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1")
          .c_str());
}

void PressKey(const std::string& window, const std::string& key) {
  std::system(("xdotool windowfocus --sync " + window + " key " + key).c_str());
}

std::string SettledPixels(const std::string& window) {
  const std::string grab = "import -window " + window + " -depth 8 rgb:- 2>/dev/null";
  std::string previous = Output(grab);
  for (int attempt = 0; attempt < 50; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string current = Output(grab);
    // Two equal grabs in a row count as settled, but not two empty ones, which are failed grabs.
    // After 50 tries the last grab is returned even if the window is still changing.
    if (!current.empty() && current == previous) return current;
    previous = std::move(current);
  }
  return previous;
}

}  // namespace screen
