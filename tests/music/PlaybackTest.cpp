// Playing on the disk driver: what the library renders by itself once started.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "DiskCapture.h"
#include "LibraryFixture.h"
#include "XmWriter.h"

namespace {

constexpr std::size_t kWindowFrames = kRate / 50;  // 20 ms
// One row of the loud square module at speed 6, tempo 125: its whole first pass.
constexpr double kFirstPassSeconds = 0.12;
// What may still reach the file after a call returns: the block the audio thread mixed just
// before it (2048 frames) and what the driver's buffered writes hold back, with room to spare.
constexpr std::size_t kSamplesInFlight = 4 * 2048 * 2;

int Peak(const std::int16_t* begin, const std::int16_t* end) {
  int peak = 0;
  for (const std::int16_t* s = begin; s != end; ++s) peak = std::max(peak, std::abs(int{*s}));
  return peak;
}

// The strength of `frequency` in the left channel of `count` frames from frame `from`: the
// mean over 20 ms windows, each shorter than a row, since every row restarts the note.
double Strength(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count,
                double frequency) {
  const double step = 2 * std::numbers::pi * frequency / kRate;
  const std::size_t windows = count / kWindowFrames;
  double total = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < kWindowFrames; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kWindowFrames);
      const double value = hann * samples[(from + w * kWindowFrames + i) * 2];
      re += value * std::cos(step * static_cast<double>(i));
      im += value * std::sin(step * static_cast<double>(i));
    }
    total += std::hypot(re, im) / kWindowFrames;
  }
  return total / static_cast<double>(windows);
}

std::size_t FirstSound(const std::vector<std::int16_t>& samples) {
  const auto found = std::find_if(samples.begin(), samples.end(),
                                  [](std::int16_t s) { return std::abs(int{s}) > 100; });
  return static_cast<std::size_t>(found - samples.begin());
}

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MIDASstartup());
    ASSERT_TRUE(MIDASinit()) << MIDASgetErrorMessage(MIDASgetLastError());
    ASSERT_TRUE(MIDASstartBackgroundPlay(0));
  }
  void TearDown() override { EXPECT_TRUE(MIDASclose()); }

  MIDASplayHandle Play(const xm::Song& song, bool loop) {
    const std::string file = dir_.Write("module.xm", xm::Write(song)).string();
    const MIDASmodule module = MIDASloadModule(file.c_str());
    EXPECT_NE(module, 0u) << MIDASgetErrorMessage(MIDASgetLastError());
    return MIDASplayModule(module, loop ? 1 : 0);
  }

  // Stops the output and returns what it rendered while playing, from the module's first
  // sound on.
  std::vector<std::int16_t> Rendered() {
    const std::uintmax_t played = capture_.Bytes() / sizeof(std::int16_t);
    EXPECT_TRUE(MIDASclose());
    std::vector<std::int16_t> samples = capture_.Samples();
    samples.resize(static_cast<std::size_t>(played));
    samples.erase(samples.begin(),
                  samples.begin() + static_cast<std::ptrdiff_t>(FirstSound(samples)));
    return samples;
  }

  DiskCapture capture_;
  TempDir dir_;
};

TEST_F(PlaybackTest, ALoopedModulePlaysOnPastItsEndWithNoFurtherCall) {
  ASSERT_NE(Play(xm::LoudSquareSong(), true), 0u);
  ASSERT_TRUE(capture_.WaitFor(3.0));
  const std::vector<std::int16_t> samples = Rendered();
  const std::size_t firstPass = static_cast<std::size_t>(kFirstPassSeconds * kRate) * 2;
  const std::size_t windows = (samples.size() - firstPass) / (kWindowFrames * 2);
  ASSERT_GE(windows, 100u);  // at least 2 s, that is more than fifteen passes
  for (std::size_t w = 0; w < windows; ++w) {
    const std::int16_t* window = samples.data() + firstPass + w * kWindowFrames * 2;
    ASSERT_GT(Peak(window, window + kWindowFrames * 2), 4000) << "silent window " << w;
  }
}

TEST_F(PlaybackTest, AModulePlayedOnceFallsSilentAfterItsEnd) {
  ASSERT_NE(Play(xm::LoudSquareSong(), false), 0u);
  ASSERT_TRUE(capture_.WaitFor(3.0));
  const std::vector<std::int16_t> samples = Rendered();
  ASSERT_GT(samples.size(), std::size_t{3 * kRate});
  EXPECT_GT(Peak(samples.data(), samples.data() + kWindowFrames * 2), 4000);
  // Past the row and the player's short fade-out, nothing sounds.
  const std::size_t afterEnd = std::size_t{kRate};
  EXPECT_EQ(Peak(samples.data() + afterEnd, samples.data() + samples.size()), 0);
}

TEST_F(PlaybackTest, StoppingTheModuleOrBackgroundPlaySilencesTheOutput) {
  for (const bool stopModule : {true, false}) {
    SCOPED_TRACE(stopModule ? "MIDASstopModule" : "MIDASstopBackgroundPlay");
    if (!stopModule) {
      ASSERT_TRUE(MIDASinit());
      ASSERT_TRUE(MIDASstartBackgroundPlay(0));
    }
    const MIDASplayHandle play = Play(xm::LoudSquareSong(), true);
    ASSERT_TRUE(capture_.WaitFor(0.5));
    const std::uintmax_t playing = capture_.Bytes() / sizeof(std::int16_t);
    ASSERT_TRUE(stopModule ? MIDASstopModule(play) : MIDASstopBackgroundPlay());
    const std::size_t silentFrom = capture_.Bytes() / sizeof(std::int16_t) + kSamplesInFlight;
    ASSERT_TRUE(capture_.WaitFor(0.5));
    ASSERT_TRUE(MIDASclose());
    const std::vector<std::int16_t> samples = capture_.Samples();
    ASSERT_LT(silentFrom, samples.size());
    EXPECT_GT(Peak(samples.data(), samples.data() + playing), 4000);
    EXPECT_EQ(Peak(samples.data() + silentFrom, samples.data() + samples.size()), 0);
  }
}

TEST_F(PlaybackTest, TwoModulesPlayingAreMixed) {
  // C-4 and G-4: the fifth is no harmonic of the square on C.
  constexpr double kLow = 8363.0 * 4 / 64;
  const double high = kLow * std::pow(2.0, 7.0 / 12);
  xm::Song fifth = xm::LoudSquareSong();
  fifth.patterns[0].cells[0].note = xm::Note(4, 7);
  ASSERT_NE(Play(xm::LoudSquareSong(), true), 0u);
  ASSERT_TRUE(capture_.WaitFor(1.0));
  const std::string file = dir_.Write("fifth.xm", xm::Write(fifth)).string();
  ASSERT_NE(MIDASplayModule(MIDASloadModule(file.c_str()), 1), 0u);
  ASSERT_TRUE(capture_.WaitFor(1.0));
  const std::vector<std::int16_t> samples = Rendered();
  const std::size_t span = kRate / 2;
  ASSERT_GT(samples.size() / 2, 2 * span);
  // The first half second has the first module alone, the last one both.
  const std::size_t last = samples.size() / 2 - span;
  EXPECT_GT(Strength(samples, last, span, kLow), 700);
  EXPECT_GT(Strength(samples, last, span, high), 700);
  EXPECT_LT(Strength(samples, 0, span, high), 100);
}

}  // namespace
