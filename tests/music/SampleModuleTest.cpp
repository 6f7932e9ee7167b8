// The committed sample module is what mkxm writes, and it plays on past its end without a
// silent gap and without clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "DiskCapture.h"
#include "SampleSong.h"
#include "midas11.h"

namespace {

TEST(SampleModuleTest, TheCommittedModuleIsTheGeneratorsOutput) {
  std::ifstream in(SAMPLE_MODULE, std::ios::binary);
  ASSERT_TRUE(in) << SAMPLE_MODULE;
  const std::vector<std::uint8_t> committed{std::istreambuf_iterator<char>(in), {}};
  // Compared inside EXPECT_TRUE, so a mismatch prints the hint below and not both byte vectors.
  EXPECT_TRUE(committed == xm::Write(xm::SampleSong()))
      << "sample/install.xm is stale: regenerate it with mkxm";
}

TEST(SampleModuleTest, ItLoopsWithNoSilentSecondAndNoClipping) {
  // About one minute a pass: seventy seconds take it past its end once.
  constexpr int kSeconds = 70;
  const DiskCapture capture;
  ASSERT_TRUE(MIDASstartup());
  ASSERT_TRUE(MIDASinit());
  ASSERT_TRUE(MIDASstartBackgroundPlay(0));
  const MIDASmodule module = MIDASloadModule(SAMPLE_MODULE);
  ASSERT_NE(module, 0u) << MIDASgetErrorMessage(MIDASgetLastError());
  ASSERT_NE(MIDASplayModule(module, 1), 0u);
  ASSERT_TRUE(capture.WaitFor(kSeconds + 1));
  // Counted before MIDASclose: whatever reaches the capture during closing is cut off by the
  // resize below and cannot pass for a silent gap.
  const std::uintmax_t played = capture.Bytes() / sizeof(std::int16_t);
  ASSERT_TRUE(MIDASclose());
  std::vector<std::int16_t> samples = capture.Samples();
  samples.resize(static_cast<std::size_t>(played));
  // Silence before the first note is not measured. If no sample sounds, start equals the size and
  // the length check below fails.
  const auto first =
      std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  const std::size_t start = static_cast<std::size_t>(first - samples.begin());
  const std::size_t second = kRate * 2;
  ASSERT_GE(samples.size(), start + kSeconds * second);
  for (int s = 0; s < kSeconds; ++s) {
    // Window s covers one second of both channels, interleaved. The last, s = 69, ends at start +
    // 70 * second, the very length asserted above.
    const auto from = samples.begin() + static_cast<std::ptrdiff_t>(start + s * second);
    double sum = 0;
    int peak = 0;
    for (auto it = from; it != from + static_cast<std::ptrdiff_t>(second); ++it) {
      sum += static_cast<double>(*it) * *it;
      // Widened to int before abs, so -32768 gives 32768 and counts as clipping, just as 32767
      // does.
      peak = std::max(peak, std::abs(int{*it}));
    }
    EXPECT_GT(std::sqrt(sum / second), 1000) << "second " << s << " is near silent";
    EXPECT_LT(peak, 32767) << "second " << s << " clips";
  }
}

}  // namespace
