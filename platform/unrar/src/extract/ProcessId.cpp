/*
 * Caches getpid() in a function-local static, which a pthread_atfork child handler refreshes after
 * a fork.
 */
#include "extract/ProcessId.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>

namespace unrar {

pid_t ProcessId() {
  static std::atomic<pid_t> id{[] {
    ::pthread_atfork(nullptr, nullptr, [] { id = ::getpid(); });
    return ::getpid();
  }()};
  return id;
}

}  // namespace unrar
