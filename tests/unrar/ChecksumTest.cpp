#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <vector>

#include "extract/ParallelCrc32.h"

namespace unrar {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 9));
  return bytes;
}

TEST(ChecksumTest, ParallelCrcEqualsZlibsAtEverySize) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1000}, std::size_t{256 * 1024 - 1},
                                 std::size_t{256 * 1024}, std::size_t{1024 * 1024 + 7}}) {
    const auto bytes = Bytes(size);
    const std::uint32_t start = 0x1234ABCD;
    EXPECT_EQ(Crc32Update(start, bytes.data(), size), crc32_z(start, bytes.data(), size)) << size;
  }
}

TEST(ChecksumTest, ParallelCrcWorksInAForkedChild) {
  const auto bytes = Bytes(1024 * 1024);
  const auto expected = static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size()));
  ASSERT_EQ(Crc32Update(0, bytes.data(), bytes.size()), expected);  // the parent's workers run
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(Crc32Update(0, bytes.data(), bytes.size()) == expected ? 0 : 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace unrar
