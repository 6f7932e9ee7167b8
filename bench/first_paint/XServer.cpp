#include "XServer.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

XServer::XServer() {
  if (const char* named = std::getenv("DISPLAY"); named != nullptr && *named != '\0') {
    display_ = XOpenDisplay(named);
    if (display_ != nullptr) name_ = named;
  }
  if (display_ == nullptr && StartXvfb()) {
    for (int attempt = 0; attempt < 100 && display_ == nullptr; ++attempt) {
      display_ = XOpenDisplay(name_.c_str());
      if (display_ == nullptr) ::usleep(50'000);
    }
  }
  if (display_ != nullptr) ::setenv("DISPLAY", name_.c_str(), 1);
}

XServer::~XServer() {
  if (display_ != nullptr) XCloseDisplay(display_);
  if (xvfb_ > 0) {
    ::kill(xvfb_, SIGTERM);
    ::waitpid(xvfb_, nullptr, 0);
  }
}

// Xvfb picks a free display itself and writes its number to the pipe (-displayfd). Without
// an authority file it takes local clients only (-nolisten tcp); -noreset keeps it from
// refusing clients while it resets after each one that leaves.
bool XServer::StartXvfb() {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return false;
  xvfb_ = ::fork();
  if (xvfb_ == 0) {
    ::close(pipeEnds[0]);
    if (std::freopen("/dev/null", "w", stderr) == nullptr) std::_Exit(127);
    const std::string fd = std::to_string(pipeEnds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  ::close(pipeEnds[1]);
  char number[16] = {};
  const ssize_t got = xvfb_ > 0 ? ::read(pipeEnds[0], number, sizeof number - 1) : -1;
  ::close(pipeEnds[0]);
  if (got <= 0) return false;
  name_ = ":" + std::to_string(std::atoi(number));
  return true;
}

int XServer::Width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XServer::Height() const { return DisplayHeight(display_, DefaultScreen(display_)); }
