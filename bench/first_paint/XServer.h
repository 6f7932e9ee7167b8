// The X server that the first-paint benchmark draws on: the one DISPLAY names when it
// answers, else an Xvfb of its own (1024 x 768, 24 bits) that ends with the object.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;  // Xlib's Display, kept out of here: its macros clash with Qt's names

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Null when no server could be reached or started.
  _XDisplay* Connection() const { return display_; }
  // ":90" and so on, as the programs under test get it in DISPLAY.
  const std::string& Name() const { return name_; }
  bool Own() const { return xvfb_ > 0; }
  // The default screen's size in pixels.
  int Width() const;
  int Height() const;

 private:
  bool StartXvfb();

  _XDisplay* display_ = nullptr;
  std::string name_;
  pid_t xvfb_ = -1;
};
