// Decryption of one CBC stream on a thread of its own, a run at a time, so that the caller
// reads the next run or writes the last one meanwhile: a stored file's extraction then costs
// what it costs unencrypted, and the AES work goes to another core.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>

#include "crypto/AesCbc.h"

namespace unrar::crypto {

class BackgroundDecryption {
 public:
  // `cipher` decrypts; it has been fed whole blocks only, and is used by this object alone
  // until it is destroyed.
  explicit BackgroundDecryption(AesCbc& cipher);
  // Waits for the run in progress.
  ~BackgroundDecryption();
  BackgroundDecryption(const BackgroundDecryption&) = delete;
  BackgroundDecryption& operator=(const BackgroundDecryption&) = delete;

  // Starts decrypting `size` bytes (whole blocks) at `data` in place, where the last run
  // ended in the stream. The run before must have been waited for.
  void Start(std::uint8_t* data, std::size_t size);
  // Waits for the run started last; rethrows its failure. A run the thread has not begun
  // yet (it waits for a core on a busy machine) is decrypted here instead.
  void Wait();

 private:
  void Work();

  AesCbc& cipher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool posted_ = false;   // started, not taken up yet
  bool running_ = false;  // taken up by the thread
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once the rest is set up
};

}  // namespace unrar::crypto
