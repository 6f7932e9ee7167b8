// A seccomp filter on the calling process, its later threads and children: how tests make the
// kernel refuse a call as an older kernel, a missing capability or a limit would.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

#include <span>

namespace unrar_test {

// Installs `rules` (a classic BPF program over seccomp_data); true when it is in place.
inline bool InstallSeccompFilter(std::span<sock_filter> rules) {
  sock_fprog program{static_cast<unsigned short>(rules.size()), rules.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace unrar_test
