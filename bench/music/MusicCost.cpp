// music_bench: what the background music costs the installer.
//   start-up  loading libmidas11.so (with libopenmpt and the sound output) and the start
//             sequence on the sample module, in fresh processes; budget 80 ms
//   playback  the share of one core that background play takes at 44.1 kHz stereo on the
//             output MIDASinit picks (the silent output where there is no sound card, or
//             the one SDL_AUDIODRIVER names); budget 2 %
// Prints the figures and the record of case music_cpu (ours_s: the CPU seconds playback took,
// ratio: its share of one core, target 0.02) and exits 1 when one is over its budget.
//
// usage: music_bench [--quick] [--json PATH] [seconds of playback, default 10; --quick: 3]
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "BenchCase.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kStartBudgetMs = 80;
constexpr double kPlaybackBudgetPercent = 2;
constexpr int kStartRuns = 9;

struct Midas {
  int (*startup)();
  int (*init)();
  int (*startBackgroundPlay)(unsigned);
  unsigned (*loadModule)(const char*);
  unsigned (*playModule)(unsigned, int);
  int (*close)();
  int (*lastError)();
  const char* (*message)(int);
};

template <typename Function>
void Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    std::fprintf(stderr, "%s: %s\n", name, dlerror());
    std::exit(2);
  }
}

// Loads the library as the loader would at program start and runs the start sequence.
Midas StartMusic() {
  void* library = dlopen(MIDAS_LIBRARY, RTLD_NOW);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::exit(2);
  }
  Midas midas{};
  Bind(library, "MIDASstartup", midas.startup);
  Bind(library, "MIDASinit", midas.init);
  Bind(library, "MIDASstartBackgroundPlay", midas.startBackgroundPlay);
  Bind(library, "MIDASloadModule", midas.loadModule);
  Bind(library, "MIDASplayModule", midas.playModule);
  Bind(library, "MIDASclose", midas.close);
  Bind(library, "MIDASgetLastError", midas.lastError);
  Bind(library, "MIDASgetErrorMessage", midas.message);
  midas.startup();
  const unsigned module =
      midas.init() && midas.startBackgroundPlay(0) ? midas.loadModule(SAMPLE_MODULE) : 0;
  if (module == 0 || midas.playModule(module, 1) == 0) {
    std::fprintf(stderr, "music did not start: %s\n", midas.message(midas.lastError()));
    std::exit(2);
  }
  return midas;
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// In a child process, so that every run pays for the first load as the installer does.
double TimedStartInChild() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) std::exit(2);
  const pid_t child = fork();
  if (child == 0) {
    const Clock::time_point start = Clock::now();
    const Midas midas = StartMusic();
    const double ms = Milliseconds(Clock::now() - start);
    midas.close();
    if (write(pipeEnds[1], &ms, sizeof ms) != sizeof ms) _exit(2);
    _exit(0);
  }
  close(pipeEnds[1]);
  double ms = -1;
  if (read(pipeEnds[0], &ms, sizeof ms) != sizeof ms) ms = -1;
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (ms < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::exit(2);
  return ms;
}

struct Playback {
  double cpuSeconds;
  double wallSeconds;
};

Playback MeasurePlayback(double seconds) {
  const Midas midas = StartMusic();
  // Past the start-up work, only the audio thread runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const double cpuBefore = CpuSeconds();
  const Clock::time_point wallBefore = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu = CpuSeconds() - cpuBefore;
  const double wall = std::chrono::duration<double>(Clock::now() - wallBefore).count();
  midas.close();
  return {cpu, wall};
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  double seconds = options.quick ? 3.0 : 10.0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--json") == 0) {
      ++i;
    } else if (argv[i][0] != '-') {
      seconds = std::atof(argv[i]);
    }
  }
  std::vector<double> starts;
  for (int run = 0; run < kStartRuns; ++run) starts.push_back(TimedStartInChild());
  std::sort(starts.begin(), starts.end());
  const double median = starts[starts.size() / 2];
  std::printf(
      "start-up with music: median %.1f ms, min %.1f, max %.1f over %d fresh processes "
      "(budget %.0f ms)\n",
      median, starts.front(), starts.back(), kStartRuns, kStartBudgetMs);

  const Playback playback = MeasurePlayback(seconds);
  const double percent = 100 * playback.cpuSeconds / playback.wallSeconds;
  std::printf("background playback: %.2f %% of one core over %.1f s (budget %.0f %%)\n", percent,
              seconds, kPlaybackBudgetPercent);
  bench::CaseResult result;
  result.name = "music_cpu";
  result.oursSeconds = playback.cpuSeconds;
  result.ratio = percent / 100;
  result.target = kPlaybackBudgetPercent / 100;
  result.note = "share of one core over " + std::to_string(static_cast<int>(seconds)) + " s";
  bench::Report(options, result);
  return median <= kStartBudgetMs && percent <= kPlaybackBudgetPercent ? 0 : 1;
}
