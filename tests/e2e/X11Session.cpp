/*
 * Drives and inspects the windows of an X display, mostly by running xdotool, xwininfo, xprop and
 * import and reading their text, and over a short-lived Xlib connection where an event or a window
 * of its own is needed. Output returns what a tool prints, while Run only waits for it to end;
 * neither reports a failure, so callers see empty text, zeros or a timeout. No state is kept
 * between calls. The tools and Xlib find the server through DISPLAY, so changing that variable
 * sends later calls to another display.
 */
#include "X11Session.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

namespace {

std::string Output(const std::string& command) {
  // The deleter closes the pipe on each way out and waits for the command to end; it is not called
  // for a null pipe.
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                                &pclose);
  std::string output;
  if (!pipe) return output;
  std::array<char, 4096> buffer;
  // A block may be shorter than the buffer, so only the bytes counted are appended; zero ends the
  // loop.
  while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    output.append(buffer.data(), count);
  return output;
}

void Run(const std::string& command) { std::system((command + " >/dev/null 2>&1").c_str()); }

// Makes one shell word of any text: a single quote closes the quoting, follows escaped and opens
// it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A title as an anchored extended regular expression for xdotool.
std::string ExactTitle(const std::string& title) {
  // "Release Information." becomes "^Release Information\.$"; without the anchors "Install" would
  // also find a window titled "Installer".
  std::string pattern = "^";
  for (char c : title) {
    if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return pattern + "$";
}

// The number after the first place where the name occurs, or 0 without the name. Leading blanks
// are skipped and reading stops after the digits: "Width: 400" gives 400.
int Field(const std::string& info, const std::string& name) {
  std::size_t at = info.find(name);
  return at == std::string::npos ? 0 : std::stoi(info.substr(at + name.size()));
}

}  // namespace

bool X11Session::Available() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  // A set variable does not prove that a server answers, so a connection is tried.
  Display* connection = XOpenDisplay(nullptr);
  if (connection == nullptr) return false;
  XCloseDisplay(connection);
  return true;
}

std::vector<unsigned long> X11Session::VisibleWindows(const std::string& title) {
  std::istringstream ids(
      Output("xdotool search --onlyvisible --name " + Quoted(ExactTitle(title))));
  std::vector<unsigned long> windows;
  // The ids come as decimal numbers separated by white space; empty output gives an empty list.
  for (unsigned long id = 0; ids >> id;) windows.push_back(id);
  return windows;
}

std::optional<unsigned long> X11Session::WaitForWindow(const std::string& title,
                                                       std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  // The search runs before the deadline is looked at, so even a timeout of zero gets one try.
  do {
    std::vector<unsigned long> windows = VisibleWindows(title);
    if (!windows.empty()) return windows.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

bool X11Session::WaitForNoWindow(const std::string& title, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    // Only visible windows count, so a window that is hidden but still exists is gone for this
    // purpose.
    if (VisibleWindows(title).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

WindowGeometry X11Session::Geometry(unsigned long window) {
  // Measures the window without the window manager's frame, in screen coordinates. All four values
  // are 0 if xwininfo prints nothing.
  std::string info = Output("xwininfo -id " + std::to_string(window));
  return {Field(info, "Absolute upper-left X:"), Field(info, "Absolute upper-left Y:"),
          Field(info, "Width:"), Field(info, "Height:")};
}

std::optional<FrameExtents> X11Session::WaitForFrame(unsigned long window,
                                                     std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5": left, right, top, bottom.
    std::string info = Output("xprop -id " + std::to_string(window) + " _NET_FRAME_EXTENTS");
    FrameExtents frame;
    // All four numbers must be read; until the property is set the text does not match and the
    // loop tries again.
    if (std::sscanf(info.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &frame.left,
                    &frame.right, &frame.top, &frame.bottom) == 4)
      return frame;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

WindowGeometry X11Session::OuterGeometry(unsigned long window, const FrameExtents& frame) {
  // With the extents 1, 1, 20, 5 a window of 400 by 300 at 312, 234 gives 402 by 325 at 311, 214.
  WindowGeometry client = Geometry(window);
  return {client.left - frame.left, client.top - frame.top, client.width + frame.left + frame.right,
          client.height + frame.top + frame.bottom};
}

bool X11Session::WindowManagerRuns() {
  // A running window manager sets this property on the root window; without it xprop prints no
  // window id.
  return Output("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
}

void X11Session::PressKey(unsigned long window, const std::string& key) {
  std::string id = std::to_string(window);
  // The key goes to whichever window has the focus, so the focus is moved and waited for first.
  Run("xdotool windowfocus --sync " + id + " key --clearmodifiers " + Quoted(key));
}

void X11Session::Type(unsigned long window, const std::string& text) {
  const std::string command = "xdotool windowfocus --sync " + std::to_string(window) +
                              " type --clearmodifiers --file - >/dev/null 2>&1";
  // The text goes through standard input and so needs no quoting; closing the pipe ends the input
  // and waits until xdotool has typed it.
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "w"), &pclose);
  if (pipe) std::fwrite(text.data(), 1, text.size(), pipe.get());
}

bool X11Session::Mapped(unsigned long window) {
  // A window is viewable only if its ancestors are mapped too; one that no longer exists gives
  // false.
  return Output("xwininfo -id " + std::to_string(window)).find("IsViewable") != std::string::npos;
}

// Presses the key up to five times, since a press may come before the box takes input. After each,
// it looks 20 times at 50 ms intervals, about a second, whether the box has left the screen.
bool X11Session::Answer(unsigned long box, const std::string& key) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    PressKey(box, key);
    for (int wait = 0; wait < 20; ++wait) {
      if (!Mapped(box)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return false;
}

std::string X11Session::Property(unsigned long window, const std::string& name) {
  std::string text = Output("xprop -id " + std::to_string(window) + " " + name);
  // A property that is not set becomes empty text; otherwise the whole xprop output is returned,
  // name and line end included.
  return text.find("not found") == std::string::npos ? text : std::string();
}

void X11Session::AltDrag(int fromX, int fromY, int toX, int toY, int button) {
  const std::string pressed = std::to_string(button);
  // The stop halfway gives the window manager motion while the button is held: from 512, 254 to
  // 562, 314 it goes by 537, 284. Alt is released last, after the button has ended the drag.
  Run("xdotool mousemove " + std::to_string(fromX) + " " + std::to_string(fromY) +
      " keydown alt mousedown " + pressed + " mousemove " + std::to_string((fromX + toX) / 2) +
      " " + std::to_string((fromY + toY) / 2) + " sleep 0.1 mousemove " + std::to_string(toX) +
      " " + std::to_string(toY) + " sleep 0.1 mouseup " + pressed + " keyup alt");
}

// Times how long the program takes to answer a ping, which it can do only while it handles its
// events. Returns nothing without a display or an answer in time.
std::optional<std::chrono::milliseconds> X11Session::Ping(unsigned long window,
                                                          std::chrono::milliseconds timeout) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const Window root = DefaultRootWindow(display);
  // The answer goes to the root window, for the window manager (which redirects its
  // children's changes) and for those who listen to the root window's own changes.
  XSelectInput(display, root, StructureNotifyMask);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  // The answer carries this value and the window back, which tells it from other messages at the
  // root window.
  constexpr long kTimestamp = 0x1234567;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = kTimestamp;
  event.xclient.data.l[2] = static_cast<long>(window);
  const auto sent = std::chrono::steady_clock::now();
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  std::optional<std::chrono::milliseconds> answered;
  while (!answered && std::chrono::steady_clock::now() - sent < timeout) {
    // XNextEvent blocks on an empty queue, so it is called only when an event is pending;
    // otherwise the timeout would not hold.
    while (!answered && XPending(display) > 0) {
      XEvent reply;
      XNextEvent(display, &reply);
      if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
          static_cast<Atom>(reply.xclient.data.l[0]) == ping &&
          reply.xclient.data.l[1] == kTimestamp &&
          static_cast<unsigned long>(reply.xclient.data.l[2]) == window)
        answered = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - sent);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XCloseDisplay(display);
  return answered;
}

void X11Session::Cover(const WindowGeometry& area, std::chrono::milliseconds duration) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XSetWindowAttributes attributes{};
  // The window manager leaves such a window alone, so it gets no frame and lies exactly on the
  // area.
  attributes.override_redirect = True;
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  const Window cover = XCreateWindow(
      display, DefaultRootWindow(display), area.left, area.top, static_cast<unsigned>(area.width),
      static_cast<unsigned>(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
      CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  // Waits until the server has handled the requests, so that the duration starts with the cover in
  // place.
  XSync(display, False);
  std::this_thread::sleep_for(duration);
  // Removing the cover exposes what lay beneath, which may then have to be drawn again.
  XDestroyWindow(display, cover);
  XCloseDisplay(display);
}

void X11Session::Click(int x, int y) {
  // Takes screen coordinates; the short pause lets the program notice the pointer before the
  // button goes down.
  Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.05 click 1");
}

void X11Session::Minimize(unsigned long window) {
  Run("xdotool windowminimize --sync " + std::to_string(window));
}

void X11Session::Activate(unsigned long window) {
  // Does not wait for the window to appear, unlike Minimize with its --sync, so callers poll for
  // the result.
  Run("xdotool windowactivate " + std::to_string(window));
}

// Sends the request that a title bar's close button leads to; the program decides what to do, and
// the window may still be there on return.
void X11Session::Close(unsigned long window) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // Closing the connection also sends the buffered event, so no flush is needed before it.
  XCloseDisplay(display);
}

void X11Session::SetResources(const std::string& resources) {
  // Empty text removes the property instead of leaving an empty one behind.
  if (resources.empty())
    Run("xprop -root -remove RESOURCE_MANAGER");
  else
    Run("xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER " + Quoted(resources));
}

std::string X11Session::Pixels(unsigned long window, const std::string& scratchFile) {
  // Raw rows of three bytes per pixel without a header: 400 by 300 gives 360000 bytes, and the
  // pixel x, y starts at (y * 400 + x) * 3. The scratch file stays behind.
  Run("import -window " + std::to_string(window) + " -depth 8 rgb:" + Quoted(scratchFile));
  std::ifstream in(scratchFile, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Captures the whole screen, so frames and overlapping windows are in the picture.
void X11Session::Screenshot(const std::string& path) { Run("import -window root " + Quoted(path)); }
