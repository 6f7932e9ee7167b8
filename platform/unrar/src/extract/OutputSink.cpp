#include "extract/OutputSink.h"

#include <climits>

namespace unrar {

bool OutputSink::Write(const std::uint8_t* data, std::size_t size) {
  checksum_.Update(data, size);
  if (file_ != nullptr && !file_->Write(data, size)) {
    failure_ = ERAR_EWRITE;
    return false;
  }
  if (memory_ != nullptr) {
    if (size > memoryLimit_ - memory_->size()) {
      failure_ = ERAR_BAD_DATA;
      return false;
    }
    memory_->insert(memory_->end(), data, data + size);
  }
  if (callback_ != nullptr) {
    for (std::size_t done = 0; done < size;) {
      const std::size_t part = std::min<std::size_t>(size - done, INT_MAX);
      // The signature takes a mutable pointer; the file was written before the callback runs.
      if (callback_(const_cast<std::uint8_t*>(data + done), static_cast<int>(part)) == -1) {
        failure_ = ERAR_EWRITE;  // cancelled: the file is not written
        return false;
      }
      done += part;
    }
  }
  return true;
}

}  // namespace unrar
