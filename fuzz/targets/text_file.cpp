// The information-file reader (vcl::TTextFile) as the release information window uses it:
// lines until the end. The text is read from a file, whose buffer refills are placed inside
// the input by a run of filler before it (the first byte says where), and from memory; both
// must give the same lines.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../FuzzTarget.h"
#include "vcl/TextFile.h"

namespace {

// The reader's buffer size: a refill happens at each multiple of it.
constexpr std::size_t kRefillAt = 64 * 1024;

std::vector<std::string> AllLines(vcl::TTextFile& file) {
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLn());
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text = std::string(kRefillAt - data[0], 'x') +
                           std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

  static const int fd = ::memfd_create("text", 0);
  if (fd < 0 || ::ftruncate(fd, 0) != 0 ||
      ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) {
    std::abort();
  }
  vcl::TTextFile fromFile;
  if (!fromFile.Open("/proc/self/fd/" + std::to_string(fd))) std::abort();
  vcl::TTextFile fromMemory = vcl::TTextFile::FromMemory(text);
  if (AllLines(fromFile) != AllLines(fromMemory)) std::abort();
  return 0;
}
