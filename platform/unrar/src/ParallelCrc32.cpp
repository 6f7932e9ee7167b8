#include "ParallelCrc32.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace unrar {

namespace {

constexpr std::size_t kParallelFrom = 256 * 1024;
constexpr unsigned kMaxWorkers = 3;

// Worker threads that each compute one piece's CRC per round.
class CrcWorkers {
 public:
  explicit CrcWorkers(unsigned count) : pieces_(count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this, i] { Work(i); });
  }

  ~CrcWorkers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
  }

  unsigned count() const { return static_cast<unsigned>(threads_.size()); }

  // One caller at a time hands out a round; others compute alone.
  bool TryAcquire() { return busy_.try_lock(); }
  void Release() { busy_.unlock(); }

  // Starts the CRCs of `count()` pieces of `size` bytes from `data`.
  void Start(const std::uint8_t* data, std::size_t size) {
    const std::lock_guard lock(mutex_);
    for (unsigned i = 0; i < pieces_.size(); ++i) pieces_[i] = {data + i * size, size, 0};
    pending_ = count();
    ++round_;
    wake_.notify_all();
  }

  // Waits for the round and puts the pieces' CRCs into `out`.
  void Finish(std::uint32_t* out) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    for (unsigned i = 0; i < pieces_.size(); ++i) out[i] = pieces_[i].crc;
  }

 private:
  struct Piece {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint32_t crc = 0;
  };

  void Work(unsigned index) {
    std::uint64_t seen = 0;
    for (;;) {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
      if (stopping_) return;
      seen = round_;
      const Piece piece = pieces_[index];
      lock.unlock();
      const auto crc = static_cast<std::uint32_t>(crc32_z(0, piece.data, piece.size));
      lock.lock();
      pieces_[index].crc = crc;
      if (--pending_ == 0) done_.notify_one();
    }
  }

  std::mutex busy_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<Piece> pieces_;
  std::vector<std::thread> threads_;
  std::uint64_t round_ = 0;
  unsigned pending_ = 0;
  bool stopping_ = false;
};

// The process's workers, made on first use. A child after fork() has none of its parent's
// threads, so it makes its own; the parent's object is then left alone, not destroyed.
CrcWorkers* Workers() {
  static std::mutex mutex;
  static pid_t owner = 0;
  static std::unique_ptr<CrcWorkers> workers;
  const std::lock_guard lock(mutex);
  if (owner != ::getpid()) {
    (void)workers.release();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned count = std::min(kMaxWorkers, cores - 1);
    if (count > 0) workers = std::make_unique<CrcWorkers>(count);
    owner = ::getpid();
  }
  return workers.get();
}

}  // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  CrcWorkers* workers = size >= kParallelFrom ? Workers() : nullptr;
  if (workers == nullptr || !workers->TryAcquire()) {
    return static_cast<std::uint32_t>(crc32_z(crc, data, size));
  }
  // The workers take equal pieces from the front while this thread does the rest.
  const unsigned count = workers->count();
  const std::size_t piece = size / (count + 1);
  const std::size_t tail = size - count * piece;
  workers->Start(data, piece);
  const auto last = static_cast<std::uint32_t>(crc32_z(0, data + count * piece, tail));
  std::uint32_t crcs[kMaxWorkers];
  workers->Finish(crcs);
  workers->Release();
  for (unsigned i = 0; i < count; ++i) {
    crc = static_cast<std::uint32_t>(crc32_combine64(crc, crcs[i], static_cast<z_off64_t>(piece)));
  }
  return static_cast<std::uint32_t>(crc32_combine64(crc, last, static_cast<z_off64_t>(tail)));
}

}  // namespace unrar
