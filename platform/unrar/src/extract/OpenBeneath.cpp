#include "extract/OpenBeneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace unrar {

namespace {

// Learnt at the first call that the kernel answers ENOSYS (glibc 2.36 has no wrapper).
std::atomic<bool> openat2Missing{false};

}  // namespace

int OpenBeneath(int folder, const char* name, int flags, mode_t mode) {
  if (!openat2Missing.load(std::memory_order_relaxed)) {
    open_how how{};
    how.flags = static_cast<unsigned>(flags);
    // openat2 takes a mode only where the call may create a file.
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    how.mode = creates ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const long opened = ::syscall(SYS_openat2, folder, name, &how, sizeof how);
    if (opened >= 0 || errno != ENOSYS) return static_cast<int>(opened);
    openat2Missing.store(true, std::memory_order_relaxed);
  }
  return ::openat(folder, name, flags, mode);
}

}  // namespace unrar
