#include "crypto/BackgroundDecryption.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace unrar::crypto {

BackgroundDecryption::BackgroundDecryption(PackedSource& source, const AesCbc& cipher,
                                           std::size_t runSize)
    : source_(source), cipher_(cipher), runSize_(runSize), chain_(cipher.iv()) {
  for (Run& run : runs_) run.data = std::make_unique_for_overwrite<std::uint8_t[]>(runSize_);
  for (std::size_t i = 0; i < kThreads; ++i) {
    try {
      threads_[i] = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
      if (i == 0) throw;
      break;  // one thread then does it all
    }
  }
}

BackgroundDecryption::~BackgroundDecryption() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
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

void BackgroundDecryption::Fill(std::unique_lock<std::mutex>& lock) {
  Run& run = runs_[read_++ % kRuns];
  run.ready = false;
  reading_ = true;
  const Block iv = chain_;
  lock.unlock();
  std::ptrdiff_t n = -1;
  std::exception_ptr failure;
  try {
    n = ReadWholeBlocks(run.data.get());
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  reading_ = false;
  if (n > 0) {
    std::copy_n(run.data.get() + n - 16, 16, chain_.begin());
  } else {
    ended_ = true;
    endSize_ = n;
  }
  changed_.notify_all();  // the next run can be read meanwhile
  lock.unlock();
  try {
    if (n > 0) cipher_.DecryptSlice(iv, run.data.get(), static_cast<std::size_t>(n));
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  if (failure) {
    failure_ = failure;
    ended_ = true;
  }
  run.size = n;
  run.ready = true;
  while (produced_ < read_ && runs_[produced_ % kRuns].ready) ++produced_;
  changed_.notify_all();
}

PackedSource::Piece BackgroundDecryption::Next() {
  std::unique_lock lock(mutex_);
  if (holding_) {
    holding_ = false;
    changed_.notify_all();  // its run is free for the threads
  }
  changed_.wait(lock, [this] {
    return produced_ > taken_ || failure_ || ((handedOver_ || ended_) && taken_ == read_);
  });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (produced_ == taken_) {
    if (!handedOver_) return {nullptr, endSize_};  // asked again after the end
    // The threads stopped before a read that opens another volume: read it here.
    Fill(lock);
    handedOver_ = false;
    changed_.notify_all();
    if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  }
  Run& run = runs_[taken_++ % kRuns];
  holding_ = true;
  return {run.data.get(), run.size};
}

void BackgroundDecryption::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A run is free when the caller neither has it nor has yet to take it.
    changed_.wait(lock, [this] {
      return stopping_ ||
             (!ended_ && !handedOver_ && !reading_ && read_ - taken_ + holding_ < kRuns);
    });
    if (stopping_) return;
    if (source_.ReadableInThisVolume() < runSize_) {
      handedOver_ = true;
      changed_.notify_all();
      continue;
    }
    Fill(lock);
  }
}

}  // namespace unrar::crypto
