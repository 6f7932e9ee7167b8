// With a sound server running and no driver named, the music plays through it: a PulseAudio
// server of the test's own (a null sink, on a socket in a folder of the test) records what
// reaches its sink. Skipped where pulseaudio and parec are not installed, or the server cannot
// start (it runs as root only in its system mode).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "XmWriter.h"
#include "gtest/gtest.h"
#include "midas11.h"

namespace {

using namespace std::chrono_literals;

class SoundServer {
 public:
  explicit SoundServer(const std::filesystem::path& folder) : socket_(folder / "native") {
    // The server gives up root for its own user in its system mode: it must reach the folder.
    ::chmod(folder.c_str(), 0777);
    const std::string protocol =
        "module-native-protocol-unix auth-anonymous=1 socket=" + socket_.string();
    std::vector<std::string> command{"pulseaudio",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--disable-shm",
                                     "-n",
                                     "--use-pid-file=no",
                                     "--log-target=stderr",
                                     "-L",
                                     "module-null-sink sink_name=music_test",
                                     "-L",
                                     protocol};
    if (::geteuid() == 0) command.insert(command.begin() + 1, "--system");
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      if (std::freopen("/dev/null", "w", stderr) == nullptr) std::_Exit(127);
      std::vector<char*> arguments;
      for (std::string& argument : command) arguments.push_back(argument.data());
      arguments.push_back(nullptr);
      ::execvp(arguments[0], arguments.data());
      std::_Exit(127);
    }
    for (int attempt = 0; attempt < 100 && !Ready(); ++attempt) std::this_thread::sleep_for(50ms);
  }
  ~SoundServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  bool Ready() const { return pid_ > 0 && std::filesystem::exists(socket_); }
  std::string Address() const { return "unix:" + socket_.string(); }

 private:
  std::filesystem::path socket_;
  pid_t pid_ = -1;
};

// `seconds` of what reaches the server's sink, as 16-bit stereo samples.
std::vector<std::int16_t> Record(const std::string& server, const std::filesystem::path& file,
                                 double seconds) {
  const std::string command = "timeout " + std::to_string(seconds) + " parec --server=" + server +
                              " -d music_test.monitor --format=s16le --channels=2 --rate=44100"
                              " --raw --latency-msec=20 >" +
                              file.string() + " 2>/dev/null";
  // parec takes a good part of a second to start recording.
  [[maybe_unused]] const int ended = std::system(command.c_str());
  std::ifstream in(file, std::ios::binary);
  std::vector<std::int16_t> samples(std::filesystem::file_size(file) / sizeof(std::int16_t));
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
  return samples;
}

bool Installed(const char* program) {
  return std::system(("command -v " + std::string(program) + " >/dev/null").c_str()) == 0;
}

TEST(SoundServerTest, WithNoDriverNamedTheMusicPlaysThroughTheSoundServer) {
  if (!Installed("pulseaudio") || !Installed("parec"))
    GTEST_SKIP() << "pulseaudio or parec is not installed";
  TempDir dir;
  const SoundServer server(dir.path());
  if (!server.Ready()) GTEST_SKIP() << "the test's PulseAudio server did not start";
  const ScopedEnvironment environment(
      {{"SDL_AUDIODRIVER", ""}, {"PULSE_SERVER", server.Address()}});
  const std::string file = dir.Write("module.xm", xm::Write(xm::LoudSquareSong())).string();

  ASSERT_TRUE(MIDASstartup());
  ASSERT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
  const MIDASmodule module = MIDASloadModule(file.c_str());
  ASSERT_NE(module, 0u) << MIDASgetErrorMessage(MIDASgetLastError());
  ASSERT_NE(MIDASplayModule(module, 1), 0u);
  ASSERT_TRUE(MIDASstartBackgroundPlay(0));
  // The output opens on a thread of its own.
  std::this_thread::sleep_for(500ms);
  const std::vector<std::int16_t> playing = Record(server.Address(), dir.path() / "playing.raw", 3);
  EXPECT_TRUE(MIDASstopBackgroundPlay());
  std::this_thread::sleep_for(300ms);
  // Paused, the output goes on with silence: the stream stays, quiet.
  const std::vector<std::int16_t> paused = Record(server.Address(), dir.path() / "paused.raw", 2);
  EXPECT_TRUE(MIDASclose());

  const auto peak = [](const std::vector<std::int16_t>& samples) {
    int peak = 0;
    for (const std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
    return peak;
  };
  ASSERT_GT(playing.size(), 44100u) << "nothing was recorded from the server's sink";
  EXPECT_GT(peak(playing), 4000) << "the music did not reach the sound server";
  EXPECT_EQ(peak(paused), 0) << "the music went on while paused";
}

}  // namespace
