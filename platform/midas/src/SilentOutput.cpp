/*
 * A worker thread renders with the mutex held and gives it up between blocks only while it waits,
 * so Pause, once it has the lock, knows that no block is under way. Pause, Resume and the
 * destructor set their flags under that mutex.
 */
#include "SilentOutput.h"

namespace midas {

// 1024 frames at 48000 Hz give a blockTime_ of 21333333 ns. thread_ is declared last, so Run finds
// the other members ready.
SilentOutput::SilentOutput(Render render, int sampleRate, std::size_t blockFrames)
    : render_(std::move(render)),
      blockTime_(std::chrono::nanoseconds(std::chrono::seconds(1)) *
                 static_cast<std::int64_t>(blockFrames) / sampleRate),
      block_(blockFrames * 2),
      thread_(&SilentOutput::Run, this) {}

SilentOutput::~SilentOutput() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void SilentOutput::Pause() {
  const std::lock_guard lock(mutex_);
  paused_ = true;
}

void SilentOutput::Resume() {
  {
    const std::lock_guard lock(mutex_);
    paused_ = false;
  }
  wake_.notify_all();
}

void SilentOutput::Run() {
  std::unique_lock lock(mutex_);
  auto due = std::chrono::steady_clock::now();
  while (!stopping_) {
    if (paused_) {
      wake_.wait(lock, [this] { return stopping_ || !paused_; });
      // Restarts the timetable; otherwise the blocks missed during the pause would follow in a
      // burst.
      due = std::chrono::steady_clock::now();
      continue;
    }
    render_(block_.data(), block_.size() / 2);
    // Against a fixed timetable, so that the pace does not drift with the rendering time.
    due += blockTime_;
    wake_.wait_until(lock, due, [this] { return stopping_ || paused_; });
  }
}

}  // namespace midas
