#include "extract/UnnamedFileReserve.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <signal.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "extract/OpenBeneath.h"
#include "extract/ProcessId.h"

namespace unrar {

namespace {

// Enough to stay ahead of the writer; few enough that a change of folder wastes little.
constexpr std::size_t kDepth = 16;
// The filler is woken when the reserve is down to this many, not at every file taken.
constexpr std::size_t kRefillAt = kDepth / 2;

// File systems whose close reports nothing that writing did not (network and user-space ones
// may report a failed write only there).
bool ClosesQuietly(int file) {
  struct statfs info {};
  if (::fstatfs(file, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case TMPFS_MAGIC:
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

void CloseAll(std::vector<int>& files) {
  for (const int file : files) ::close(file);
  files.clear();
}

}  // namespace

struct UnnamedFileReserve::State {
  std::mutex mutex;
  std::condition_variable wanted;
  std::thread filler;
  pid_t owner = ProcessId();
  bool threadless = false;  // no thread could be started
  int folder = -1;          // the writer's descriptor of the target folder
  int folderCopy = -1;      // the filler's own, once it runs
  unsigned mode = 0;
  // Changes with every new target: a file the filler made for an earlier one is not handed out
  // even where the folder's descriptor number came back for another folder.
  std::uint64_t target = 0;
  bool failed = false;         // the last creation failed: nothing more until the next target
  bool closesQuietly = false;  // learnt from the target's first file
  bool stopping = false;
  std::vector<int> ready;
  // Made for an earlier target, or named already: for the filler to close.
  std::vector<int> unused;
};

UnnamedFileReserve::UnnamedFileReserve() : state_(std::make_unique<State>()) {}

UnnamedFileReserve::~UnnamedFileReserve() {
  if (state_->owner != ProcessId()) {
    // A forked child has no filler, and its lock may have been held when the parent forked.
    (void)state_.release();
    return;
  }
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wanted.notify_one();
  if (state_->filler.joinable()) state_->filler.join();
  CloseAll(state_->ready);
  CloseAll(state_->unused);
  if (state_->folderCopy >= 0) ::close(state_->folderCopy);
}

int UnnamedFileReserve::Take(int folder, unsigned mode) {
  if (state_->owner != ProcessId()) {
    // The parent's files are its own: a forked child starts a reserve of its own.
    (void)state_.release();
    state_ = std::make_unique<State>();
  }
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (folder != state.folder || mode != state.mode) {
    Retarget(state, folder, mode);
    return -1;
  }
  if (!state.filler.joinable()) {
    if (!state.threadless) StartFiller(state);
    return -1;
  }
  if (state.ready.empty()) return -1;
  const int file = state.ready.back();
  state.ready.pop_back();
  const bool refill = state.ready.size() == kRefillAt;
  lock.unlock();
  if (refill) state.wanted.notify_one();
  return file;
}

bool UnnamedFileReserve::CloseLater(int folder, int file) {
  if (state_->owner != ProcessId()) return false;
  const std::lock_guard lock(state_->mutex);
  if (folder != state_->folder || !state_->closesQuietly) return false;
  state_->unused.push_back(file);  // closed when the filler next wakes, or soon
  if (state_->unused.size() == kDepth) state_->wanted.notify_one();
  return true;
}

void UnnamedFileReserve::Forget() {
  if (state_->owner != ProcessId()) return;  // Take starts afresh
  const std::lock_guard lock(state_->mutex);
  if (state_->folder >= 0) Retarget(*state_, -1, 0);
}

void UnnamedFileReserve::StartFiller(State& state) {
  state.folderCopy = ::fcntl(state.folder, F_DUPFD_CLOEXEC, 0);
  try {
    if (state.folderCopy >= 0) state.filler = std::thread(Fill, std::ref(state));
  } catch (const std::system_error&) {
  }
  state.threadless = !state.filler.joinable();
}

void UnnamedFileReserve::Retarget(State& state, int folder, unsigned mode) {
  state.unused.insert(state.unused.end(), state.ready.begin(), state.ready.end());
  state.ready.clear();
  if (state.folderCopy >= 0) state.unused.push_back(state.folderCopy);
  state.folderCopy = -1;
  if (state.filler.joinable() && folder >= 0) {
    state.folderCopy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  }
  state.folder = folder;
  state.mode = mode;
  ++state.target;
  state.failed = false;
  state.closesQuietly = false;
  if (state.filler.joinable()) state.wanted.notify_one();
}

void UnnamedFileReserve::Fill(State& state) {
  // The program's signals go to its own threads, as they would without this one.
  sigset_t all;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::unique_lock lock(state.mutex);
  bool filling = true;
  for (;;) {
    const auto wantsFiles = [&] {
      return state.folderCopy >= 0 && !state.failed &&
             state.ready.size() < (filling ? kDepth : kRefillAt + 1);
    };
    state.wanted.wait(lock,
                      [&] { return state.stopping || wantsFiles() || !state.unused.empty(); });
    if (state.stopping) return;
    if (!wantsFiles()) {
      // Closing waits until the writer has files ready again: after a change of folder it
      // needs new ones first.
      std::vector<int> unused;
      unused.swap(state.unused);
      lock.unlock();
      CloseAll(unused);
      lock.lock();
      continue;
    }
    const int folder = state.folderCopy;
    const unsigned mode = state.mode;
    const std::uint64_t target = state.target;
    const bool first = state.ready.empty() && !state.closesQuietly;
    lock.unlock();
    const int file = OpenBeneath(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    const bool quiet = first && file >= 0 && ClosesQuietly(file);
    lock.lock();
    if (target != state.target || state.stopping) {
      if (file >= 0) state.unused.push_back(file);
    } else if (file < 0) {
      state.failed = true;  // the writer's own attempt reports why
    } else {
      state.ready.push_back(file);
      state.closesQuietly = state.closesQuietly || quiet;
    }
    filling = state.ready.size() < kDepth;
  }
}

}  // namespace unrar
