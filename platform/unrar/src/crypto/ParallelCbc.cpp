#include "crypto/ParallelCbc.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "crypto/Libcrypto.h"

namespace unrar::crypto {

namespace {

constexpr unsigned kMaxWorkers = 3;

void DecryptPiece(std::span<const std::uint8_t> key, const std::uint8_t* iv, std::uint8_t* data,
                  std::size_t size) {
  const std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> context(
      Libcrypto().EVP_CIPHER_CTX_new(), Libcrypto().EVP_CIPHER_CTX_free);
  const EVP_CIPHER* cipher =
      key.size() == 32 ? Libcrypto().EVP_aes_256_cbc() : Libcrypto().EVP_aes_128_cbc();
  int n = 0;
  if (!context ||
      Libcrypto().EVP_DecryptInit_ex(context.get(), cipher, nullptr, key.data(), iv) != 1 ||
      Libcrypto().EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
      Libcrypto().EVP_DecryptUpdate(context.get(), data, &n, data, static_cast<int>(size)) != 1) {
    throw std::bad_alloc();
  }
}

// Worker threads that take the pieces of a round. The caller takes the pieces that no worker
// has started when it is done with its own, so on a busy machine, whose workers wake late, a
// round costs no more than decrypting alone.
class Workers {
 public:
  explicit Workers(unsigned count) : states_(count, State::Done) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this, i] { Work(i); });
  }

  ~Workers() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
  }

  unsigned count() const { return static_cast<unsigned>(threads_.size()); }
  // One caller at a time hands out a round; others decrypt alone.
  bool TryAcquire() { return busy_.try_lock(); }
  void Release() { busy_.unlock(); }

  // Offers task(0) ... task(count() - 1) to the workers, runs `own` meanwhile, then runs what
  // no worker took and waits for the rest. Rethrows a task's failure.
  void Run(const std::function<void(unsigned)>& task, const std::function<void()>& own) {
    {
      const std::lock_guard lock(mutex_);
      task_ = &task;
      failure_ = nullptr;
      std::fill(states_.begin(), states_.end(), State::Free);
      ++round_;
    }
    wake_.notify_all();
    std::exception_ptr ownFailure;
    try {
      own();
    } catch (...) {
      ownFailure = std::current_exception();
    }
    for (unsigned i = 0; i < count(); ++i) Compute(i);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] {
      return std::all_of(states_.begin(), states_.end(),
                         [](State state) { return state == State::Done; });
    });
    task_ = nullptr;
    if (ownFailure) std::rethrow_exception(ownFailure);
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  enum class State { Free, Taken, Done };

  void Compute(unsigned index) {
    std::unique_lock lock(mutex_);
    if (states_[index] != State::Free) return;
    states_[index] = State::Taken;
    const std::function<void(unsigned)>* task = task_;
    lock.unlock();
    std::exception_ptr failure;
    try {
      (*task)(index);
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) failure_ = failure;
    states_[index] = State::Done;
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
  std::vector<State> states_;
  std::vector<std::thread> threads_;
  const std::function<void(unsigned)>* task_ = nullptr;
  std::exception_ptr failure_;
  std::uint64_t round_ = 0;
  bool stopping_ = false;
};

// The process's workers, made on first use. A child after fork() has none of its parent's
// threads, so it makes its own; the parent's object is then left alone, not destroyed.
Workers* ProcessWorkers() {
  static std::mutex mutex;
  static pid_t owner = 0;
  static std::unique_ptr<Workers> workers;
  const std::lock_guard lock(mutex);
  if (owner != ::getpid()) {
    (void)workers.release();
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned count = std::min(kMaxWorkers, cores - 1);
    if (count > 0) workers = std::make_unique<Workers>(count);
    owner = ::getpid();
  }
  return workers.get();
}

}  // namespace

void DecryptCbcInPlace(std::span<const std::uint8_t> key, const std::array<std::uint8_t, 16>& iv,
                       std::uint8_t* data, std::size_t size) {
  Workers* workers = size >= kParallelCbcFrom ? ProcessWorkers() : nullptr;
  if (workers == nullptr || !workers->TryAcquire()) {
    DecryptPiece(key, iv.data(), data, size);
    return;
  }
  // Equal pieces of whole blocks for the workers from the front, the rest for this thread;
  // each piece's IV is the ciphertext block before it, saved before anything is decrypted.
  const unsigned count = workers->count();
  const std::size_t piece = size / 16 / (count + 1) * 16;
  std::vector<std::array<std::uint8_t, 16>> ivs(count + 1);
  ivs[0] = iv;
  for (unsigned i = 1; i <= count; ++i) std::copy_n(data + i * piece - 16, 16, ivs[i].begin());
  try {
    workers->Run(
        [&](unsigned i) { DecryptPiece(key, ivs[i].data(), data + i * piece, piece); },
        [&] { DecryptPiece(key, ivs[count].data(), data + count * piece, size - count * piece); });
  } catch (...) {
    workers->Release();
    throw;
  }
  workers->Release();
}

}  // namespace unrar::crypto
