// Zero-filled memory mapped straight from the system, for the large buffers whose size an
// archive declares (LZ windows, PPMd models). The system clears each page when it is first
// touched, so a buffer larger than what a file uses costs only the pages used, nothing is
// cleared up front, and all of it goes back when it is released. The buffer ends right at an
// inaccessible page, so a run past its end faults at once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unrar::rar4 {

class PageMemory {
 public:
  PageMemory() = default;
  // Maps `size` bytes (at least 1); Data() is null when the memory cannot be had.
  explicit PageMemory(std::size_t size);
  PageMemory(PageMemory&& other) noexcept;
  PageMemory& operator=(PageMemory&& other) noexcept;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;
  ~PageMemory();

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  void Release();

  void* mapping_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace unrar::rar4
