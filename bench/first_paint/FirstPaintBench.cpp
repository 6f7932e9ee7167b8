// first_paint_bench: from process start to the first painted installer window, against a
// bare Qt 6 frameless 400 x 300 window that paints the same bitmap (bare_qt_window).
//
//   first_paint_bench [--quick] [--json PATH]
//
// Draws on the X server that DISPLAY names, or else on an Xvfb of its own. The installer is
// the release folder as it ships (build/bundle: its release files, music, libraries, plugins
// and fonts beside it), started from there as a user starts it; the peer from the same place. A
// run's time is from fork to the moment the screen shows the artwork's top-left corner, which no
// text covers: that is when the window has been mapped and painted. Between runs the window is
// killed and gone from the screen.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <cstdio>
#include <string>

#include "BenchCase.h"
#include "PaintWatch.h"
#include "XServer.h"

namespace {

constexpr int kWindowWidth = 400, kWindowHeight = 300;
// The artwork's corner above the links and left of the title and description.
constexpr int kWatchedWidth = 160, kWatchedHeight = 150;
constexpr double kPaintTimeout = 10;

pid_t Start(const char* folder, const std::vector<std::string>& command) {
  std::fflush(nullptr);  // or the child's freopen writes our buffered lines once more
  const pid_t child = ::fork();
  if (child != 0) return child;
  if (folder != nullptr && ::chdir(folder) != 0) std::_Exit(127);
  if (std::freopen("/dev/null", "w", stdout) == nullptr ||
      std::freopen("/dev/null", "w", stderr) == nullptr)
    std::_Exit(127);
  std::vector<char*> arguments;
  for (const std::string& argument : command)
    arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  ::execv(arguments[0], arguments.data());
  std::_Exit(127);
}

void End(pid_t& child) {
  if (child <= 0) return;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  child = -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  XServer server;
  if (server.Connection() == nullptr) {
    std::fprintf(stderr, "first_paint_bench: no X server (DISPLAY, or Xvfb on the PATH)\n");
    return 1;
  }
  // Both programs must paint on that server: a platform inherited from the caller (bench/run.sh
  // sets the offscreen one for the in-process benchmarks) would paint nowhere.
  ::unsetenv("QT_QPA_PLATFORM");
  const int left = (server.Width() - kWindowWidth) / 2;
  const int top = (server.Height() - kWindowHeight) / 2;
  const QImage artwork = QImage(ARTWORK_BITMAP)
                             .copy(0, 0, kWatchedWidth, kWatchedHeight)
                             .convertToFormat(QImage::Format_RGB32);
  if (artwork.isNull()) {
    std::fprintf(stderr, "first_paint_bench: cannot read %s\n", ARTWORK_BITMAP);
    return 1;
  }
  std::vector<std::uint32_t> corner;
  for (int y = 0; y < kWatchedHeight; ++y)
    for (int x = 0; x < kWatchedWidth; ++x) corner.push_back(artwork.pixel(x, y) & 0xFFFFFF);
  const PaintWatch watch(server.Connection(), std::move(corner), kWatchedWidth, kWatchedHeight,
                         left, top);
  std::printf("first paint on %s%s, window at %d,%d\n", server.Name().c_str(),
              server.Own() ? " (own Xvfb)" : "", left, top);

  const std::string installer = std::string(INSTALL_BUNDLE_DIR) + "/install";
  const std::vector<std::vector<std::string>> commands = {
      {installer}, {BARE_QT_WINDOW, ARTWORK_BITMAP, std::to_string(left), std::to_string(top)}};
  const char* const folders[] = {INSTALL_BUNDLE_DIR, nullptr};
  pid_t running = -1;
  bool painted = true;
  std::vector<std::function<void()>> contenders;
  for (std::size_t i = 0; i < commands.size(); ++i)
    contenders.push_back([&, i] {
      running = Start(folders[i], commands[i]);
      painted = watch.WaitUntilShown(kPaintTimeout) && painted;
    });
  auto prepare = [&](std::size_t) {
    End(running);
    painted = watch.WaitUntilGone(kPaintTimeout) && painted;
  };
  // A start takes tens of milliseconds and spreads by a fifth from run to run: many rounds,
  // and the ratio taken round by round.
  const auto times = bench::TimesInTurns(contenders, prepare, options.quick ? 7 : 21);
  End(running);
  if (!painted) {
    std::fprintf(stderr, "first_paint_bench: a window was not painted (or did not go)\n");
    return 1;
  }

  bench::CaseResult result;
  result.name = "first_paint";
  result.peer = "bare Qt window";
  bench::SetPairedTimes(result, times[0], times[1]);
  result.target = 1.5;
  std::printf("installer %.1f ms, bare Qt window %.1f ms: ratio %.2f (target at most 1.5; %s)\n",
              result.oursSeconds * 1e3, *result.peerSeconds * 1e3, result.ratio,
              result.note->c_str());
  bench::Report(options, result);
  return 0;
}
