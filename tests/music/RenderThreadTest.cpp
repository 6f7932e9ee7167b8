// The render thread without a device keeps a sound card's time: it takes blocks at the output
// rate, none while paused, and none while someone holds its render lock. With a device it
// hands every block to it, outside the render lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RenderThread.h"

namespace {

using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr std::size_t kBlock = 2048;

class RenderThreadTest : public ::testing::Test {
 protected:
  std::atomic<std::size_t> frames_{0};
  midas::RenderThread output_{[this](std::int16_t*, std::size_t count) { frames_ += count; },
                              kBlock, midas::BlockTime(kRate, kBlock)};
};

TEST_F(RenderThreadTest, RendersAtTheOutputRateOnlyWhileResumed) {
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

TEST_F(RenderThreadTest, HoldingTheRenderLockHoldsTheRendererOff) {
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

TEST(RenderThreadWithDeviceTest,
     HandsEachBlockToTheDeviceOutsideTheRenderLockAndSilenceWhilePaused) {
  // Each block rendered is filled with its number (from 1), so that the device can tell it
  // from silence. The device holds its first block until the test has taken the render lock:
  // a device waiting for room must not keep the library's calls waiting.
  std::mutex mutex;
  std::condition_variable changed;
  std::int16_t rendered = 0;
  std::vector<std::int16_t> written;
  bool inFirstWrite = false, released = false;
  midas::RenderThread output(
      [&](std::int16_t* stereo, std::size_t frames) {
        std::fill(stereo, stereo + frames * 2, ++rendered);
      },
      kBlock, std::chrono::nanoseconds(0),
      [&](const std::int16_t* stereo, std::size_t frames) {
        EXPECT_EQ(frames, kBlock);
        EXPECT_EQ(stereo[0], stereo[frames * 2 - 1]);
        std::unique_lock lock(mutex);
        if (stereo[0] == 1) {
          inFirstWrite = true;
          changed.notify_all();
          changed.wait_for(lock, 5s, [&] { return released; });
        }
        written.push_back(stereo[0]);
        changed.notify_all();
      });
  const auto waitFor = [&](auto condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 5s, condition);
  };
  EXPECT_TRUE(waitFor([&] { return written.size() >= 2; })) << "no silence before Resume";
  output.Resume();
  ASSERT_TRUE(waitFor([&] { return inFirstWrite; }));
  bool locked = false;
  for (int attempt = 0; attempt < 1000 && !locked; ++attempt) {
    locked = output.RenderLock().try_lock();
    if (!locked) std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(locked) << "the device writes under the render lock";
  if (locked) output.RenderLock().unlock();
  {
    const std::lock_guard lock(mutex);
    released = true;
  }
  changed.notify_all();
  ASSERT_TRUE(waitFor([&] { return !written.empty() && written.back() >= 50; }));
  output.Pause();
  const std::size_t paused = [&] {
    const std::lock_guard lock(mutex);
    return written.size();
  }();
  ASSERT_TRUE(waitFor([&] { return written.size() >= paused + 3; }));
  const std::lock_guard lock(mutex);
  // Silence, then blocks 1, 2, 3 ... in order, then silence again from the pause on.
  const auto first = std::find(written.begin(), written.end(), 1);
  ASSERT_NE(first, written.end());
  EXPECT_TRUE(std::all_of(written.begin(), first, [](std::int16_t s) { return s == 0; }));
  const auto silentAgain = std::find(first, written.end(), 0);
  for (auto at = first; at != silentAgain; ++at) EXPECT_EQ(*at, at - first + 1);
  EXPECT_GE(silentAgain - first, 50);
  EXPECT_LE(silentAgain - written.begin(), static_cast<std::ptrdiff_t>(paused) + 1);
  EXPECT_TRUE(std::all_of(silentAgain, written.end(), [](std::int16_t s) { return s == 0; }));
}

}  // namespace
