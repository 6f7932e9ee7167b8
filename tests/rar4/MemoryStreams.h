// A PackedSource over a byte vector, handing out at most `chunk` bytes per read (as a volume
// boundary would), and an UnpackedSink that collects what it gets.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "decode/Streams.h"

namespace rar4_test {

class MemorySource : public unrar::PackedSource {
 public:
  explicit MemorySource(std::vector<std::uint8_t> data, std::size_t chunk = 1 << 16,
                        bool failAtEnd = false)
      : data_(std::move(data)), chunk_(chunk), failAtEnd_(failAtEnd) {}

  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t count = std::min({size, chunk_, data_.size() - offset_});
    if (count == 0 && failAtEnd_) return -1;
    if (count != 0) std::memcpy(buffer, data_.data() + offset_, count);
    offset_ += count;
    return static_cast<std::ptrdiff_t>(count);
  }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t chunk_;
  bool failAtEnd_;
  std::size_t offset_ = 0;
};

class CollectingSink : public unrar::UnpackedSink {
 public:
  explicit CollectingSink(std::size_t stopAfter = SIZE_MAX) : stopAfter_(stopAfter) {}

  bool Write(const std::uint8_t* data, std::size_t size) override {
    if (size == 0) empty_ = true;
    bytes.insert(bytes.end(), data, data + size);
    return bytes.size() < stopAfter_;
  }
  std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
  bool GotEmptyBlock() const { return empty_; }

  std::vector<std::uint8_t> bytes;

 private:
  std::size_t stopAfter_;
  bool empty_ = false;
};

}  // namespace rar4_test
