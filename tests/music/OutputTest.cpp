// Choosing the sound output: the system's, else a silent one that keeps time; a driver named
// in SDL_AUDIODRIVER is used as named. With none named the output opens after MIDASinit.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DiskCapture.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"
#include "XmWriter.h"
#include "gtest/gtest.h"
#include "midas11.h"

namespace {

// What the calls inside write on stderr (fd 2, where libasound writes too).
template <class Call>
std::string StderrOf(Call call) {
  std::fflush(stderr);
  char path[] = "/tmp/midas-stderr.XXXXXX";
  int file = mkstemp(path);
  int saved = dup(2);
  dup2(file, 2);
  call();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  close(file);
  std::ifstream in(path);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  std::remove(path);
  return text;
}

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MIDASstartup()); }
  void TearDown() override {
    EXPECT_TRUE(MIDASclose());
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
};

TEST_F(OutputTest, WithNoDriverNamedInitAlwaysFindsAnOutput) {
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
}

TEST_F(OutputTest, ANamedDriverThatCannotStartIsAnErrorAtOnce) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  // No silent output opens behind the failure: that would say so on stderr.
  const std::string written = StderrOf([] {
    EXPECT_FALSE(MIDASinit());
    EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_SOUND_OUTPUT);
    EXPECT_EQ(MIDASloadModule(SAMPLE_MODULE), 0u);
    EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_NOT_INITIALISED);
    EXPECT_TRUE(MIDASclose());
  });
  EXPECT_EQ(written, "");
  EXPECT_STREQ(MIDASgetErrorMessage(MIDAS_ERR_SOUND_OUTPUT), "Unable to open the sound output");
  // Nothing is left half open: the next init with a working driver succeeds.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
}

TEST_F(OutputTest, TheSoundSystemsOwnMessagesStayOffStderr) {
  // ALSA with a device it does not know: without our handler it writes "ALSA lib ...
  // Unknown PCM" lines. The driver is named, so the failure is MIDASinit's to report.
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("AUDIODEV", "no-such-pcm", 1);
  std::string written = StderrOf([] { EXPECT_FALSE(MIDASinit()); });
  unsetenv("AUDIODEV");
  EXPECT_EQ(written, "");
}

TEST_F(OutputTest, WithoutASoundCardOneLineSaysTheMusicIsSilent) {
  unsetenv("SDL_AUDIODRIVER");
  bool opened = false;
  // The line comes from the output's own thread: MIDASclose waits for it.
  std::string written = StderrOf([&] {
    opened = MIDASinit();
    EXPECT_TRUE(MIDASclose());
  });
  EXPECT_TRUE(opened) << MIDASgetErrorMessage(MIDASgetLastError());
  EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
  // On a machine with sound output nothing is written; without, exactly the one line.
  if (!written.empty()) {
    EXPECT_EQ(written.rfind("No sound output (", 0), 0u) << written;
    EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
    EXPECT_NE(written.find("): the music plays silently."), std::string::npos) << written;
  }
}

// A sound server that takes the library's connection and never answers it: the library,
// which tries the sound server before ALSA when no driver is named, waits in its connection
// until Release.
class UnansweringSoundServer {
 public:
  UnansweringSoundServer() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(socket_, 4) != 0)
      ADD_FAILURE() << "cannot listen on " << path_;
  }
  ~UnansweringSoundServer() { Release(); }

  // Ends the connection: the library then goes on to ALSA.
  void Release() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
  }

 private:
  TempDir dir_;
  std::filesystem::path path_ = dir_.path() / "pulse";
  ScopedEnvironment environment_{{{"PULSE_SERVER", "unix:" + path_.string()}}};
  int socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
};

int Peak(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t to) {
  int peak = 0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

TEST_F(OutputTest, CallsMadeWhileTheOutputOpensAnswerAsUsualAndTakeEffectOnceItIsOpen) {
  const DiskCapture capture(DiskCapture::Driver::kFirstThatStarts);
  // Holds the open back until the calls below have been made.
  UnansweringSoundServer server;
  TempDir dir;
  const std::string file = dir.Write("module.xm", xm::Write(xm::LoudSquareSong())).string();
  ASSERT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
  EXPECT_FALSE(MIDASinit());
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_ALREADY_INITIALISED);
  const MIDASmodule module = MIDASloadModule(file.c_str());
  ASSERT_NE(module, 0u) << MIDASgetErrorMessage(MIDASgetLastError());
  const MIDASplayHandle first = MIDASplayModule(module, 1);
  ASSERT_NE(first, 0u) << MIDASgetErrorMessage(MIDASgetLastError());
  EXPECT_EQ(MIDASplayModule(module, 1), 0u);
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_ALREADY_PLAYING);
  EXPECT_FALSE(MIDASfreeModule(module));
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_MODULE_PLAYING);
  EXPECT_TRUE(MIDASstopModule(first));
  ASSERT_NE(MIDASplayModule(module, 1), 0u) << MIDASgetErrorMessage(MIDASgetLastError());
  EXPECT_TRUE(MIDASstartBackgroundPlay(0));
  EXPECT_TRUE(MIDASstopBackgroundPlay());
  if (capture.Bytes() != 0) {
    // Without a PulseAudio client the library never waits for the server.
    server.Release();
    EXPECT_TRUE(MIDASclose());
    GTEST_SKIP() << "the output opened before the calls: it did not wait for the sound server";
  }
  server.Release();

  // The output opens paused, as last asked: silence until resumed. Silence is written at no
  // pace, so the sound after it is found by what is written, not by how much.
  ASSERT_TRUE(capture.WaitFor(0.1)) << "the output did not open";
  const std::size_t paused = capture.Bytes() / sizeof(std::int16_t);
  EXPECT_TRUE(MIDASstartBackgroundPlay(0));
  EXPECT_TRUE(capture.WaitForSound(4000)) << "the module played before the output opened is silent";
  EXPECT_TRUE(MIDASclose());
  const std::vector<std::int16_t> samples = capture.Samples();
  ASSERT_GE(samples.size(), paused);
  EXPECT_EQ(Peak(samples, 0, paused), 0);
}

}  // namespace
