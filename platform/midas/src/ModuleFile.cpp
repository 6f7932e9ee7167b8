/*
 * Opens a file, judges it by its status and only then reads it, so the memory needed is known and
 * limited before the first byte arrives. ReadModuleFile sizes the buffer from fstat and ReadAll
 * fills exactly that many bytes. FileDescriptor closes the file on every way out.
 */
#include "ModuleFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "midas11.h"

namespace midas {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::int32_t ReadAll(int fd, std::vector<std::uint8_t>& contents) {
  std::size_t done = 0;
  // read may deliver less than asked, so each turn asks for the rest, behind the bytes already
  // there. An empty file needs no turn and succeeds.
  while (done < contents.size()) {
    const ssize_t got = read(fd, contents.data() + done, contents.size() - done);
    if (got < 0 && errno == EINTR) continue;
    // A file that shrinks while it is read is as unreadable as one that fails.
    if (got <= 0) return MIDAS_ERR_FILE_READ;
    done += static_cast<std::size_t>(got);
  }
  return MIDAS_OK;
}

}  // namespace

std::int32_t ReadModuleFile(const char* fileName, std::vector<std::uint8_t>& contents) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const FileDescriptor file(open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return MIDAS_ERR_FILE_OPEN;
  struct stat status {};
  // Asks about the open descriptor, not the name, so the checks below hold for the very file that
  // is read.
  if (fstat(file.get(), &status) != 0) return MIDAS_ERR_FILE_READ;
  if (!S_ISREG(status.st_mode)) return MIDAS_ERR_NOT_A_FILE;
  if (static_cast<std::uint64_t>(status.st_size) > kMaxModuleFileSize) {
    return MIDAS_ERR_FILE_TOO_LARGE;
  }
  try {
    contents.assign(static_cast<std::size_t>(status.st_size), 0);
  } catch (const std::bad_alloc&) {
    return MIDAS_ERR_OUT_OF_MEMORY;
  }
  return ReadAll(file.get(), contents);
}

}  // namespace midas
