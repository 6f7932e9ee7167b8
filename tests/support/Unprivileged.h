// Permission checks mean nothing to root, who reads and writes everything, and tests run as
// root in CI. These helpers run a check in a forked child (a death test) that has dropped
// root's rights, as user "nobody", and sees the test's files as they are.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

constexpr uid_t kNobody = 65534;

// Call first thing in a death test's child: ends it with 2 if root's rights cannot be shed.
// Root stays the saved user, so that the child can still remove its own folders at its end.
inline void DropRootRights() {
  if (geteuid() == 0 &&
      (setresgid(kNobody, kNobody, 0) != 0 || setresuid(kNobody, kNobody, 0) != 0)) {
    _exit(2);
  }
}

// Takes root's rights back in a child that dropped them.
inline void RegainRootRights() {
  uid_t real, effective, saved;
  if (getresuid(&real, &effective, &saved) == 0 && saved == 0 && effective != 0) {
    if (seteuid(0) != 0 || setegid(0) != 0) return;
  }
}

// Asserts that `check` (returning bool) holds when run without privileges.
#define EXPECT_UNPRIVILEGED(check)         \
  do {                                     \
    EXPECT_EXIT(                           \
        {                                  \
          DropRootRights();                \
          _exit((check) ? 0 : 1);          \
        },                                 \
        ::testing::ExitedWithCode(0), ""); \
  } while (false)
