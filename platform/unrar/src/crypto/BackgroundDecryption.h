// Reading and decryption of one CBC stream on threads of their own, a few runs ahead of the
// caller: the caller then only checks and writes each run, which costs about what reading,
// checking and writing the same data unencrypted costs. Runs are read one after another and
// decrypted on two threads at once (a CBC run needs only the ciphertext block before it), as
// AES-256 takes about as long as the caller's check and write of a run.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

#include "crypto/AesCbc.h"
#include "decode/Streams.h"

namespace unrar::crypto {

class BackgroundDecryption {
 public:
  // `cipher` decrypts `source` from where both stand (the cipher has been fed whole blocks
  // only), `runSize` bytes (whole blocks) at a time; both are used by this object alone until
  // it is destroyed, and the cipher is not used again after. The threads read only what the
  // source gives without opening another volume; a read that needs one is made on the
  // caller's thread, so that the volume callback runs there. Throws std::system_error when no
  // thread can be started; where only one can, that one reads and decrypts every run.
  BackgroundDecryption(PackedSource& source, const AesCbc& cipher, std::size_t runSize);
  // Waits for the runs in progress.
  ~BackgroundDecryption();
  BackgroundDecryption(const BackgroundDecryption&) = delete;
  BackgroundDecryption& operator=(const BackgroundDecryption&) = delete;

  // The next run of plain data, whole blocks (a partial block at the end of the data, which
  // is damage, is dropped); size 0 at the end, -1 on a read error. It stays valid until the
  // next call. Rethrows a failure of a thread.
  PackedSource::Piece Next();

 private:
  static constexpr std::size_t kThreads = 2;
  static constexpr std::size_t kRuns = kThreads + 2;  // the caller's, and one waiting
  struct Run {
    std::unique_ptr<std::uint8_t[]> data;
    std::ptrdiff_t size = 0;
    bool ready = false;
  };
  using Block = std::array<std::uint8_t, 16>;

  void Work();
  std::ptrdiff_t ReadWholeBlocks(std::uint8_t* buffer);
  // Reads the next run, under the lock, which it gives up while reading and decrypting.
  void Fill(std::unique_lock<std::mutex>& lock);

  PackedSource& source_;
  const AesCbc& cipher_;
  const std::size_t runSize_;
  Run runs_[kRuns];
  std::mutex mutex_;
  std::condition_variable changed_;
  Block chain_;                 // the ciphertext block before the next run to read
  std::size_t read_ = 0;        // runs whose reading has begun
  bool reading_ = false;        // a read is in progress (one at a time, in order)
  std::size_t produced_ = 0;    // runs decrypted, in order
  std::size_t taken_ = 0;       // runs handed to the caller
  bool holding_ = false;        // the caller still has the run taken last
  bool handedOver_ = false;     // the next run needs another volume: the caller reads it
  bool ended_ = false;          // the end or a read error has been read
  std::ptrdiff_t endSize_ = 0;  // which of the two
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread threads_[kThreads];  // last: they start once the rest is set up
};

}  // namespace unrar::crypto
