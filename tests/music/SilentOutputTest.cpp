// The silent output keeps a sound card's time: it takes blocks at the output rate, none
// while paused, and none while someone holds its render lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "SilentOutput.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr std::size_t kBlock = 2048;

class SilentOutputTest : public ::testing::Test {
 protected:
  std::atomic<std::size_t> frames_{0};
  midas::SilentOutput output_{[this](std::int16_t*, std::size_t count) { frames_ += count; }, kRate,
                              kBlock};
};

TEST_F(SilentOutputTest, RendersAtTheOutputRateOnlyWhileResumed) {
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(frames_, 0u) << "it starts paused";
  const auto resumed = std::chrono::steady_clock::now();
  output_.Resume();
  std::this_thread::sleep_for(1s);
  output_.Pause();
  const std::chrono::duration<double> played = std::chrono::steady_clock::now() - resumed;
  const std::size_t second = frames_;
  // The output rate over the time it played (the first block comes at once), give or take a
  // block for the scheduler.
  const double expected = played.count() * kRate + kBlock;
  EXPECT_GE(static_cast<double>(second), expected - 2 * kBlock);
  EXPECT_LE(static_cast<double>(second), expected + kBlock);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(frames_, second) << "it rendered while paused";
}

TEST_F(SilentOutputTest, HoldingTheRenderLockHoldsTheRendererOff) {
  output_.Resume();
  std::size_t held = 0;
  {
    const std::lock_guard lock(output_.RenderLock());
    held = frames_;
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(frames_, held);
  }
  std::this_thread::sleep_for(200ms);
  EXPECT_GT(frames_, held) << "it did not go on after the lock";
}

}  // namespace
