#include "crypto/BackgroundDecryption.h"

#include <utility>

namespace unrar::crypto {

BackgroundDecryption::BackgroundDecryption(PackedSource& source, AesCbc& cipher,
                                           std::size_t runSize)
    : source_(source), cipher_(cipher), runSize_(runSize) {
  for (Run& run : runs_) run.data = std::make_unique_for_overwrite<std::uint8_t[]>(runSize_);
  thread_ = std::thread([this] { Work(); });
}

BackgroundDecryption::~BackgroundDecryption() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// Completes the block a read ended in, so that the run decrypts in place; a partial block at
// the end of the data (damage) is dropped.
std::ptrdiff_t BackgroundDecryption::ReadWholeBlocks(std::uint8_t* buffer) {
  std::ptrdiff_t n = source_.Read(buffer, runSize_);
  while (n > 0 && n % 16 != 0) {
    const std::ptrdiff_t more = source_.Read(buffer + n, static_cast<std::size_t>(16 - n % 16));
    if (more < 0) return more;
    if (more == 0) return n & ~std::ptrdiff_t{15};
    n += more;
  }
  return n;
}

std::ptrdiff_t BackgroundDecryption::Fill(Run& run) {
  const std::ptrdiff_t n = ReadWholeBlocks(run.data.get());
  if (n > 0) cipher_.Update(run.data.get(), static_cast<std::size_t>(n), run.data.get());
  return n;
}

PackedSource::Piece BackgroundDecryption::Next() {
  std::unique_lock lock(mutex_);
  if (holding_) {
    holding_ = false;
    changed_.notify_all();  // its run is free for the thread
  }
  changed_.wait(lock, [this] {
    return produced_ > taken_ || handedOver_ || failure_ || (ended_ && produced_ == taken_);
  });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (produced_ == taken_ && !handedOver_) return {nullptr, endSize_};  // asked again at the end
  Run& run = runs_[taken_ % kRuns];
  if (produced_ == taken_) {
    // The thread stopped before a read that opens another volume: read it here.
    lock.unlock();
    const std::ptrdiff_t n = Fill(run);
    lock.lock();
    run.size = n;
    ++produced_;
    ended_ = n <= 0;
    if (ended_) endSize_ = n;
    handedOver_ = false;
    changed_.notify_all();
  }
  ++taken_;
  holding_ = true;
  return {run.data.get(), run.size};
}

void BackgroundDecryption::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A run is free when neither the caller has it nor it waits to be taken.
    changed_.wait(lock, [this] {
      return stopping_ || (!ended_ && !handedOver_ && produced_ - taken_ + holding_ < kRuns);
    });
    if (stopping_) return;
    if (source_.ReadableInThisVolume() < runSize_) {
      handedOver_ = true;
      changed_.notify_all();
      continue;
    }
    Run& run = runs_[produced_ % kRuns];
    lock.unlock();
    std::ptrdiff_t n = -1;
    std::exception_ptr failure;
    try {
      n = Fill(run);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
      failure_ = failure;
      ended_ = true;
    } else {
      run.size = n;
      ++produced_;
      ended_ = n <= 0;
      if (ended_) endSize_ = n;
    }
    changed_.notify_all();
  }
}

}  // namespace unrar::crypto
