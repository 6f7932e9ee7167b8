/*
 * Maps whole pages plus a guard page in the constructor and passes ownership on by moves, so that
 * Release unmaps a mapping just once.
 */
#include "decode/rar29/PageMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace unrar::rar4 {

PageMemory::PageMemory(std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t usable = (size + page - 1) / page * page;
  // Rounding a huge size up can wrap around to a small value, which the second test detects; the
  // third does the same for the guard page.
  if (size == 0 || usable < size || usable + page < usable) return;
  void* mapping =
      ::mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return;
  auto* base = static_cast<std::uint8_t*>(mapping);
  if (::mprotect(base + usable, page, PROT_NONE) != 0) {
    ::munmap(mapping, usable + page);
    return;
  }
  mapping_ = mapping;
  mappedSize_ = usable + page;
  // With 4096-byte pages, 5000 bytes take 8192 and start at offset 3192. The start is therefore
  // not page-aligned in general.
  data_ = base + (usable - size);
  size_ = size;
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)),
      mappedSize_(std::exchange(other.mappedSize_, 0)),
      data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    Release();
    // Emptying the source keeps its destructor from unmapping memory that now belongs here.
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappedSize_ = std::exchange(other.mappedSize_, 0);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

PageMemory::~PageMemory() { Release(); }

void PageMemory::Release() {
  // Unmaps from mapping_, not data_, which may lie inside the first page.
  if (mapping_ != nullptr) ::munmap(mapping_, mappedSize_);
  mapping_ = nullptr;
  mappedSize_ = 0;
  data_ = nullptr;
  size_ = 0;
}

}  // namespace unrar::rar4
