// Permission checks mean nothing to root, who reads every directory. These helpers run a
// check in a child process that has dropped root's rights (as user "nobody").
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

constexpr uid_t kNobody = 65534;

// Asserts that `check` (returning bool) holds when run without privileges, in a forked
// child that sees the test's files as they are.
#define EXPECT_UNPRIVILEGED(check)                                                        \
  do {                                                                                    \
    EXPECT_EXIT(                                                                          \
        {                                                                                 \
          if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2); \
          _exit((check) ? 0 : 1);                                                         \
        },                                                                                \
        ::testing::ExitedWithCode(0), "");                                                \
  } while (false)
