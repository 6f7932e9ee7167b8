/*
 * Reads a regular file through one 64 KiB buffer while tracking the logical position. The
 * descriptor runs ahead of the caller by the bytes still buffered, so fileOffset_, filled_ and
 * next_ must change together for Tell() to stay right. With 65536 bytes loaded and 100 consumed,
 * it gives 65536 - (65536 - 100) = 100.
 */
#include "archive/VolumeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace unrar {

namespace {

// Loops because read() may return less than asked; a short total therefore means end of file.
std::ptrdiff_t ReadRetrying(int fd, std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

}  // namespace

VolumeFile::~VolumeFile() { Close(); }

bool VolumeFile::Open(const std::string& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return false;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kBufferSize);
  fd_ = fd;
  path_ = path;
  next_ = filled_ = 0;
  fileOffset_ = 0;
  size_ = static_cast<std::uint64_t>(st.st_size);
  return true;
}

void VolumeFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool VolumeFile::Refill() {
  const std::ptrdiff_t n = ReadRetrying(fd_, buffer_.get(), kBufferSize);
  if (n < 0) return false;
  next_ = 0;
  filled_ = static_cast<std::size_t>(n);
  fileOffset_ += filled_;
  return true;
}

std::ptrdiff_t VolumeFile::Read(std::uint8_t* out, std::size_t size) {
  if (fd_ < 0) return -1;
  std::size_t done = 0;
  const std::size_t buffered = std::min(size, filled_ - next_);
  std::memcpy(out, buffer_.get() + next_, buffered);
  next_ += buffered;
  done += buffered;
  if (done == size) return static_cast<std::ptrdiff_t>(done);
  // The buffer is drained here, so a large remainder can bypass it: next_ equals filled_, and
  // advancing fileOffset_ alone keeps Tell() correct.
  if (size - done >= kBufferSize) {
    const std::ptrdiff_t n = ReadRetrying(fd_, out + done, size - done);
    if (n < 0) return -1;
    fileOffset_ += static_cast<std::uint64_t>(n);
    return static_cast<std::ptrdiff_t>(done + static_cast<std::size_t>(n));
  }
  if (!Refill()) return -1;
  const std::size_t more = std::min(size - done, filled_);
  std::memcpy(out + done, buffer_.get(), more);
  next_ = more;
  return static_cast<std::ptrdiff_t>(done + more);
}

bool VolumeFile::Skip(std::uint64_t size) {
  if (fd_ < 0) return false;
  if (size <= filled_ - next_) {
    next_ += static_cast<std::size_t>(size);
    return true;
  }
  const std::uint64_t here = Tell();
  // Compared by subtraction, since here + size could wrap around for a huge size.
  if (size > static_cast<std::uint64_t>(INT64_MAX) - here) return false;
  return Seek(here + size);
}

bool VolumeFile::Seek(std::uint64_t offset) {
  if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return false;
  // Buffered bytes belong to the old position and must be dropped.
  next_ = filled_ = 0;
  fileOffset_ = offset;
  return true;
}

}  // namespace unrar
