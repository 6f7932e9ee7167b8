// A test hook preloaded into the installer (LD_PRELOAD): every write of 64 KiB or more to a
// regular file takes a quarter of a second longer, as on a slow disk, so that extracting one
// file of a few MiB takes seconds. The program itself is unchanged.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern "C" ssize_t write(int file, const void* data, size_t size) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  struct stat status {};
  if (size >= 64 * 1024 && fstat(file, &status) == 0 && S_ISREG(status.st_mode))
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  return next(file, data, size);
}
