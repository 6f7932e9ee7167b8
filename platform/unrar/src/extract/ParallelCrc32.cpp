#include "extract/ParallelCrc32.h"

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

// Worker threads that take pieces of a block. The caller takes the pieces that no worker has
// started when it is done with its own, so a busy machine, whose workers wake late, costs no
// more than computing alone.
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

  // Offers `count()` pieces of `size` bytes from `data` to the workers.
  void Start(const std::uint8_t* data, std::size_t size) {
    {
      const std::lock_guard lock(mutex_);
      for (unsigned i = 0; i < pieces_.size(); ++i) {
        pieces_[i] = {data + i * size, size, 0, State::Free};
      }
      ++round_;
    }
    wake_.notify_all();
  }

  // Computes the pieces no worker took, waits for the others, and puts all their CRCs into
  // `out`.
  void Finish(std::uint32_t* out) {
    for (unsigned i = 0; i < pieces_.size(); ++i) Compute(i);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] {
      return std::all_of(pieces_.begin(), pieces_.end(),
                         [](const Piece& piece) { return piece.state == State::Done; });
    });
    for (unsigned i = 0; i < pieces_.size(); ++i) out[i] = pieces_[i].crc;
  }

 private:
  enum class State { Free, Taken, Done };
  struct Piece {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::uint32_t crc = 0;
    State state = State::Done;
  };

  // Computes piece `index` unless someone else has taken it.
  void Compute(unsigned index) {
    std::unique_lock lock(mutex_);
    Piece& piece = pieces_[index];
    if (piece.state != State::Free) return;
    piece.state = State::Taken;
    const Piece work = piece;
    lock.unlock();
    const auto crc = static_cast<std::uint32_t>(crc32_z(0, work.data, work.size));
    lock.lock();
    piece.crc = crc;
    piece.state = State::Done;
    done_.notify_one();
  }

  void Work(unsigned index) {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
      }
      Compute(index);
    }
  }

  std::mutex busy_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::vector<Piece> pieces_;
  std::vector<std::thread> threads_;
  std::uint64_t round_ = 0;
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
