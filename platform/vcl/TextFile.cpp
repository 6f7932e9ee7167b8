/*
 * Splits a file or a text in memory into lines through one buffer. Eof and ReadLn both rely on
 * Fill, which keeps unread bytes and reads the next block only once position_ has reached length_,
 * so lines and line ends may cross blocks. Eof may therefore read from the file, but it consumes
 * no text.
 */
#include "TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "SysUtils.h"
#include "os/SystemError.h"

namespace vcl {
namespace {

constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kCtrlZ = 26;
constexpr std::size_t kBufferSize = 64 * 1024;

}  // namespace

TTextFile::~TTextFile() { Close(); }

// The default member values are already in place here, so the assignment's Close finds no
// descriptor.
TTextFile::TTextFile(TTextFile&& other) noexcept { *this = std::move(other); }

TTextFile& TTextFile::operator=(TTextFile&& other) noexcept {
  if (this != &other) {
    Close();
    // The source gives up its descriptor, or both destructors would close it.
    fd_ = std::exchange(other.fd_, -1);
    openError_ = other.openError_;
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    position_ = std::exchange(other.position_, 0);
    length_ = std::exchange(other.length_, 0);
    atFileEnd_ = other.atFileEnd_;
  }
  return *this;
}

bool TTextFile::Open(const std::string& path) {
  Close();
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    openError_ = static_cast<int>(os::SystemErrorFromErrno(errno, path));
    return false;
  }
  struct stat status {};
  // A read-only open succeeds on a folder, and only a later read would fail.
  if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
    openError_ = static_cast<int>(os::ERROR_ACCESS_DENIED);
    // Close changes only the descriptor, so the error code just stored survives.
    Close();
    return false;
  }
  openError_ = 0;
  buffer_.resize(kBufferSize);
  position_ = length_ = 0;
  atFileEnd_ = false;
  return true;
}

TTextFile TTextFile::FromMemory(std::string bytes) {
  TTextFile file;
  file.buffer_.assign(bytes.begin(), bytes.end());
  file.length_ = file.buffer_.size();
  // With the end already marked, Fill never tries to read from a descriptor.
  file.atFileEnd_ = true;
  return file;
}

void TTextFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool TTextFile::Fill() {
  if (position_ < length_) return true;
  if (atFileEnd_ || fd_ < 0) return false;
  for (;;) {
    ssize_t count = ::read(fd_, buffer_.data(), buffer_.size());
    // A signal interrupted the read before any data came, so it is repeated.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw InOutErrorFromErrno(errno, path_);
    position_ = 0;
    length_ = static_cast<std::size_t>(count);
    if (count == 0) atFileEnd_ = true;
    return count > 0;
  }
}

bool TTextFile::Eof() { return !Fill() || buffer_[position_] == kCtrlZ; }

std::string TTextFile::ReadLn() {
  std::string line;
  while (Fill()) {
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + length_;
    const char* stop =
        std::find_if(begin, end, [](char c) { return c == kCarriageReturn || c == kCtrlZ; });
    // The piece is copied before the next Fill overwrites the buffer.
    line.append(begin, stop);
    position_ += static_cast<std::size_t>(stop - begin);
    if (stop == end) continue;
    if (*stop == kCtrlZ) return line;  // stays in place: the text has ended
    ++position_;
    // The line feed may open the next block, hence another Fill. For the bytes A, 13, 10, B the
    // position goes from 1 to 2 and then 3, so the next line starts at B.
    if (Fill() && buffer_[position_] == kLineFeed) ++position_;
    return line;
  }
  return line;
}

}  // namespace vcl
