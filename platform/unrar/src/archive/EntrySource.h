// The current entry's packed data as a PackedSource, for the decoders that pull it.
#pragma once

#include "archive/VolumeSet.h"
#include "decode/Streams.h"

namespace unrar {

class EntrySource final : public PackedSource {
 public:
  explicit EntrySource(VolumeSet& volumes) : volumes_(volumes) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override {
    return volumes_.ReadData(buffer, size);
  }
  std::uint64_t ReadableInThisVolume() const override { return volumes_.partRemaining(); }

 private:
  VolumeSet& volumes_;
};

// Counts what passes to the sink behind it.
class CountingSink final : public UnpackedSink {
 public:
  explicit CountingSink(UnpackedSink& next) : next_(next) {}
  bool Write(const std::uint8_t* data, std::size_t size) override {
    if (!next_.Write(data, size)) return false;
    count_ += size;
    return true;
  }
  std::uint64_t count() const { return count_; }

 private:
  UnpackedSink& next_;
  std::uint64_t count_ = 0;
};

}  // namespace unrar
