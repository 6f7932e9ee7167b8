#include "RenderThread.h"

#include <algorithm>

namespace midas {

std::chrono::nanoseconds BlockTime(int sampleRate, std::size_t frames) {
  return std::chrono::nanoseconds(std::chrono::seconds(1)) * static_cast<std::int64_t>(frames) /
         sampleRate;
}

RenderThread::RenderThread(Render render, std::size_t blockFrames, std::chrono::nanoseconds pace,
                           Write write)
    : render_(std::move(render)),
      write_(std::move(write)),
      pace_(pace),
      block_(blockFrames * 2),
      thread_(&RenderThread::Run, this) {}

RenderThread::~RenderThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void RenderThread::Pause() {
  const std::lock_guard lock(mutex_);
  paused_ = true;
}

void RenderThread::Resume() {
  {
    const std::lock_guard lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

void RenderThread::Run() {
  std::unique_lock lock(mutex_);
  auto due = std::chrono::steady_clock::now();
  while (!stopping_) {
    if (paused_ && !write_) {
      wake_.wait(lock, [this] { return stopping_ || !paused_; });
      due = std::chrono::steady_clock::now();
      continue;
    }
    if (paused_) {
      // A device goes on playing silence while paused, as a sound card does: it neither
      // underruns nor has to be started again.
      std::fill(block_.begin(), block_.end(), std::int16_t{0});
    } else {
      render_(block_.data(), block_.size() / 2);
    }
    if (write_) {
      // Only this thread touches the block; the device may wait for room meanwhile.
      lock.unlock();
      write_(block_.data(), block_.size() / 2);
      lock.lock();
    }
    if (pace_.count() == 0) continue;
    // Against a fixed timetable, so that the pace does not drift with the rendering time.
    due += pace_;
    wake_.wait_until(lock, due, [this] { return stopping_; });
  }
}

}  // namespace midas
