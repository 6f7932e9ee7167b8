// extract_floor: what extracting stored data cannot cost less than, for the benchmark's
// floors. One thread, plain system calls, ISA-L's CRC32 over every byte written.
//
//   extract_floor stream INPUT OUTPUT
//       reads INPUT (the archive) in 1 MB blocks, computes its CRC32 and writes the same
//       bytes to OUTPUT.
//   extract_floor files DATA LIST FOLDER
//       LIST has one "SIZE NAME" line per file ('/' between folders, files of one folder in
//       a row); DATA holds their contents one after another. Reads DATA, then creates each
//       file below FOLDER by open, write and close, with the CRC32 of its bytes, and the
//       folders on the way by mkdir.
// Prints the CRC32s' sum (so no work is left out); exit code 0 on success.
#include <fcntl.h>
#include <isa-l/crc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1 << 20;

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int Stream(const char* input, const char* output) {
  const int in = ::open(input, O_RDONLY | O_CLOEXEC);
  const int out = ::open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (in < 0 || out < 0) return 1;
  const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kBlock);
  std::uint32_t crc = 0;
  for (ssize_t n; (n = ::read(in, buffer.get(), kBlock)) != 0;) {
    if (n < 0) return 1;
    crc = crc32_gzip_refl(crc, buffer.get(), static_cast<std::uint64_t>(n));
    if (!WriteAll(out, buffer.get(), static_cast<std::size_t>(n))) return 1;
  }
  if (::close(out) != 0) return 1;
  ::close(in);
  std::printf("%08x\n", crc);
  return 0;
}

std::vector<std::uint8_t> ReadWhole(const char* path) {
  std::vector<std::uint8_t> bytes;
  const int in = ::open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) return bytes;
  struct stat st {};
  ::fstat(in, &st);
  bytes.resize(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  for (ssize_t n; done < bytes.size() && (n = ::read(in, bytes.data() + done,
                                                     std::min(kBlock, bytes.size() - done))) > 0;) {
    done += static_cast<std::size_t>(n);
  }
  ::close(in);
  bytes.resize(done);
  return bytes;
}

// Creates the folders of `path` (relative, below `root`) that the previous file's did not
// need.
void MakeFolders(int root, const std::string& path, std::string& made) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
  if (folder == made) return;
  for (std::size_t at = folder.find('/');; at = folder.find('/', at + 1)) {
    ::mkdirat(root, folder.substr(0, at).c_str(), 0777);  // EEXIST for those made before
    if (at == std::string::npos) break;
  }
  made = folder;
}

int Files(const char* dataPath, const char* listPath, const char* folder) {
  const std::vector<std::uint8_t> data = ReadWhole(dataPath);
  std::ifstream list(listPath);
  const int root = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return 1;
  std::uint64_t size = 0;
  std::string name;
  std::string made;
  std::size_t offset = 0;
  std::uint32_t sum = 0;
  while (list >> size && std::getline(list >> std::ws, name)) {
    if (offset + size > data.size()) return 1;
    MakeFolders(root, name, made);
    const int out = ::openat(root, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0 || !WriteAll(out, data.data() + offset, size) || ::close(out) != 0) return 1;
    sum += crc32_gzip_refl(0, data.data() + offset, size);
    offset += size;
  }
  std::printf("%08x\n", sum);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "stream") == 0) return Stream(argv[2], argv[3]);
  if (argc == 5 && std::strcmp(argv[1], "files") == 0) return Files(argv[2], argv[3], argv[4]);
  std::fprintf(stderr,
               "usage: extract_floor stream INPUT OUTPUT\n"
               "       extract_floor files DATA LIST FOLDER\n");
  return 2;
}
