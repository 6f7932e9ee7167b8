// One archive volume opened for sequential reading through a modest buffer. Large reads go
// straight into the caller's memory, so stored data is copied once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace unrar {

class VolumeFile {
 public:
  VolumeFile() = default;
  ~VolumeFile();
  VolumeFile(const VolumeFile&) = delete;
  VolumeFile& operator=(const VolumeFile&) = delete;

  // Opens `path`; false with errno set when it cannot be opened or is not a regular file.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // The file's size when it was opened.
  std::uint64_t size() const { return size_; }

  // Reads up to `size` bytes; fewer only at the end of the file. -1 on a read error.
  std::ptrdiff_t Read(std::uint8_t* out, std::size_t size);
  // Skips `size` bytes; false on a seek error. Skipping past the end is not an error here:
  // the caller compares Tell() with size().
  bool Skip(std::uint64_t size);
  // Moves to `offset` from the start of the file; false on a seek error.
  bool Seek(std::uint64_t offset);
  // The offset of the next byte to be read.
  std::uint64_t Tell() const { return fileOffset_ - (filled_ - next_); }

 private:
  bool Refill();

  static constexpr std::size_t kBufferSize = 64 * 1024;
  int fd_ = -1;
  std::string path_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  std::uint64_t fileOffset_ = 0;  // offset just past the buffered bytes
  std::uint64_t size_ = 0;
};

}  // namespace unrar
