// Reading and decryption of one CBC stream on a thread of its own, a few runs ahead of the
// caller: the caller then only checks and writes each run, which costs about what reading,
// checking and writing the same data unencrypted costs, and the reading and the AES work go
// to another core. The data crosses from that core's cache to the caller's once.
#pragma once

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
  // it is destroyed. The thread reads only what the source gives without opening another
  // volume; a read that needs one is made on the caller's thread, so that the volume
  // callback runs there. Throws std::system_error when no thread can be started.
  BackgroundDecryption(PackedSource& source, AesCbc& cipher, std::size_t runSize);
  // Waits for the run in progress.
  ~BackgroundDecryption();
  BackgroundDecryption(const BackgroundDecryption&) = delete;
  BackgroundDecryption& operator=(const BackgroundDecryption&) = delete;

  // The next run of plain data, whole blocks (a partial block at the end of the data, which
  // is damage, is dropped); size 0 at the end, -1 on a read error. It stays valid until the
  // next call. Rethrows a failure of the thread.
  PackedSource::Piece Next();

 private:
  static constexpr std::size_t kRuns = 3;  // one the caller has, two ahead
  struct Run {
    std::unique_ptr<std::uint8_t[]> data;
    std::ptrdiff_t size = 0;
  };

  void Work();
  // Reads and decrypts the next run into `run`; what Next reports for it.
  std::ptrdiff_t Fill(Run& run);
  std::ptrdiff_t ReadWholeBlocks(std::uint8_t* buffer);

  PackedSource& source_;
  AesCbc& cipher_;
  const std::size_t runSize_;
  Run runs_[kRuns];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t produced_ = 0;   // runs filled so far
  std::size_t taken_ = 0;      // runs handed to the caller
  bool holding_ = false;       // the caller still has the run taken last
  bool handedOver_ = false;    // the next run needs another volume: the caller reads it
  bool ended_ = false;         // the end or a read error has been filled
  std::ptrdiff_t endSize_ = 0;  // which of the two
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once the rest is set up
};

}  // namespace unrar::crypto
