// A process that can start no further thread (at its process limit) still extracts encrypted
// files: the key derivation's chains, the read-ahead decryption and the unnamed files made
// ahead all fall back to the extracting thread. The kernel is made to refuse every new
// thread with a seccomp filter (a process limit does not bind root), in a child process.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstddef>
#include <system_error>
#include <thread>

#include "CryptoRun.h"
#include "RarWriter.h"
#include "SeccompFilter.h"
#include "unrar.h"

namespace {

using namespace crypto_test;

// clone3 answers "not implemented" (the C library then tries clone), and clone of a thread
// EAGAIN, as at RLIMIT_NPROC; processes and everything else pass.
bool RefuseNewThreads() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone3, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_clone, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),  // the flags' low half
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, CLONE_THREAD, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EAGAIN),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return unrar_test::InstallSeccompFilter(filter);
}

bool ThreadStarts() {
  try {
    std::thread([] {}).join();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

TEST(ThreadLimit, EncryptedFilesExtractOnTheExtractingThreadAlone) {
  constexpr const char* kPassword = "one thread only";
  TempDir dir;
  // Past a mebibyte, so that the file would be decrypted ahead on another thread.
  mkrar::Item item;
  item.name = "large.bin";
  item.size = 3 << 20;
  std::vector<char> expected(item.size);
  item.ReadData(0, reinterpret_cast<std::uint8_t*>(expected.data()), expected.size());
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(expected.data()), expected.size()));
  for (const mkrar::Format format : {mkrar::Format::Rar5, mkrar::Format::Rar4}) {
    for (const bool encryptHeaders : {false, true}) {
      mkrar::Options options;
      options.format = format;
      options.password = kPassword;
      options.encryptHeaders = encryptHeaders;
      options.kdfCount = 10;
      const fs::path archive = dir / "one.rar";
      mkrar::WriteArchive(archive.string(), {item}, options);
      fs::remove_all(dir / "out");
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (!RefuseNewThreads()) ::_exit(100);
        if (ThreadStarts()) ::_exit(101);
        const CryptoRun run = ExtractWith(archive, dir / "out", std::string(kPassword));
        ::_exit(run.files.size() == 1 ? run.files[0].code : 102);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      const char* layout = format == mkrar::Format::Rar5 ? "RAR 5" : "RAR 4";
      ASSERT_NE(WEXITSTATUS(status), 100) << "no seccomp filter here";
      ASSERT_NE(WEXITSTATUS(status), 101) << "the filter let a thread start";
      EXPECT_EQ(WEXITSTATUS(status), 0) << layout << " headers " << encryptHeaders;
      EXPECT_EQ(FileCrc(dir / "out" / "large.bin"), crc) << layout << " headers " << encryptHeaders;
    }
  }
}

}  // namespace
