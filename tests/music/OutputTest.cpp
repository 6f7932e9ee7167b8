// Choosing the sound output: the system's, else a silent one that keeps time; a driver named
// in SDL_AUDIODRIVER is used as named.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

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

TEST_F(OutputTest, ANamedDriverThatCannotStartIsAnError) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(MIDASinit());
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_SOUND_OUTPUT);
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
  std::string written = StderrOf([&] { opened = MIDASinit(); });
  EXPECT_TRUE(opened) << MIDASgetErrorMessage(MIDASgetLastError());
  EXPECT_EQ(written.find("ALSA lib"), std::string::npos) << written;
  // On a machine with sound output nothing is written; without, exactly the one line.
  if (!written.empty()) {
    EXPECT_EQ(written.rfind("No sound output (", 0), 0u) << written;
    EXPECT_EQ(written.find('\n'), written.size() - 1) << written;
    EXPECT_NE(written.find("): the music plays silently."), std::string::npos) << written;
  }
}

}  // namespace
