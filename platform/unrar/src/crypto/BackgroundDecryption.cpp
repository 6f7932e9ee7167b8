/*
 * Passes one run at a time from the caller to a worker thread through fields guarded by a mutex.
 * Start posts a run, and either the worker or Wait claims it by clearing the posted flag under the
 * lock. Just one thread therefore advances the cipher at a time, which keeps the CBC chain in
 * order.
 */
#include "crypto/BackgroundDecryption.h"

#include <utility>

namespace unrar::crypto {

BackgroundDecryption::BackgroundDecryption(AesCbc& cipher)
    : cipher_(cipher), thread_([this] { Work(); }) {}

BackgroundDecryption::~BackgroundDecryption() {
  {
    std::unique_lock lock(mutex_);
    // No run is in progress once this returns. One posted but never claimed is dropped, since the
    // worker tests for stopping first.
    changed_.wait(lock, [this] { return !running_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundDecryption::Start(std::uint8_t* data, std::size_t size) {
  {
    const std::lock_guard lock(mutex_);
    data_ = data;
    size_ = size;
    posted_ = true;
  }
  changed_.notify_all();
}

void BackgroundDecryption::Wait() {
  std::unique_lock lock(mutex_);
  if (posted_) {
    // Clearing the flag here sends a late-waking worker back to sleep. A failure of Update below
    // reaches the caller directly, without passing through the stored exception.
    posted_ = false;
    lock.unlock();
    cipher_.Update(data_, size_, data_);
    return;
  }
  changed_.wait(lock, [this] { return !running_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void BackgroundDecryption::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return posted_ || stopping_; });
    if (stopping_) return;
    posted_ = false;
    running_ = true;
    std::uint8_t* const data = data_;
    const std::size_t size = size_;
    // Decrypting outside the lock lets the caller enter Wait and find the run taken.
    lock.unlock();
    std::exception_ptr failure;
    try {
      // One core is enough here: the caller's reading and writing take longer.
      cipher_.Update(data, size, data);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    failure_ = failure;
    running_ = false;
    changed_.notify_all();
  }
}

}  // namespace unrar::crypto
