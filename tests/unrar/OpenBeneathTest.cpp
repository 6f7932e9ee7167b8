// The second line: whatever name it is given, an open below a folder stays below it where the
// kernel has openat2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "extract/OpenBeneath.h"

namespace unrar {
namespace {

namespace fs = std::filesystem;

// Only ENOSYS counts as the call being absent; a refusal such as EPERM still returns true, so the
// test then runs rather than skips. After a successful open errno is not consulted, so the close
// cannot disturb the answer.
bool KernelHasOpenat2() {
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how);
  if (fd >= 0) ::close(static_cast<int>(fd));
  return fd >= 0 || errno != ENOSYS;
}

TEST(OpenBeneathTest, NoNameLeadsAboveTheFolder) {
  if (!KernelHasOpenat2()) GTEST_SKIP() << "this kernel has no openat2: the checks are the line";
  std::string pattern = (fs::temp_directory_path() / "unrar-beneath-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path box = pattern;
  fs::create_directories(box / "inside/sub");
  std::ofstream(box / "outside") << "o";
  std::ofstream(box / "inside/sub/f") << "i";
  // The target exists at box/outside, so a refusal of this link cannot be mistaken for a missing
  // file.
  fs::create_symlink("../outside", box / "inside/out");
  fs::create_symlink("sub/f", box / "inside/in");
  fs::create_symlink("/proc/self/cwd", box / "inside/magic");
  const int inside = ::open((box / "inside").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(inside, 0);
  for (const char* name : {"../outside", "out", "sub/../../outside", "/etc/passwd", "magic"}) {
    // Cleared for each name, or an EXDEV left by the one before could satisfy the errno check
    // below.
    errno = 0;
    const int fd = OpenBeneath(inside, name, O_RDONLY | O_CLOEXEC);
    EXPECT_LT(fd, 0) << name;
    EXPECT_TRUE(errno == EXDEV || errno == ELOOP) << name << ": " << errno;
    if (fd >= 0) ::close(fd);
  }
  // Going up is allowed while the path stays inside: "sub/../in" returns to the folder itself,
  // then follows the link to sub/f.
  for (const char* name : {"in", "sub/f", "sub/../in"}) {
    const int fd = OpenBeneath(inside, name, O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << name;
    if (fd >= 0) ::close(fd);
  }
  // O_EXCL makes success mean that this very call created the file.
  const int created = OpenBeneath(inside, "new", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  EXPECT_GE(created, 0);
  if (created >= 0) ::close(created);
  EXPECT_TRUE(fs::exists(box / "inside/new"));
  ::close(inside);
  fs::remove_all(box);
}

}  // namespace
}  // namespace unrar
