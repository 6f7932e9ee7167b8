// Where decoded data goes: the checksum, then the output file or a small memory buffer, then
// the caller's process-data callback, block by block and in order.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/Streams.h"
#include "extract/Checksum.h"
#include "extract/Destination.h"
#include "unrar.h"

namespace unrar {

class OutputSink final : public UnpackedSink {
 public:
  OutputSink(const Entry& entry, RARProcessDataProc callback)
      : checksum_(entry.blake2sp.has_value()), callback_(callback) {}

  void WriteTo(PendingFile* file) { file_ = file; }
  // Keeps the data in memory, at most `limit` bytes (link targets).
  void KeepIn(std::vector<std::uint8_t>* memory, std::size_t limit) {
    memory_ = memory;
    memoryLimit_ = limit;
  }

  bool Write(const std::uint8_t* data, std::size_t size) override;

  const Checksum& checksum() const { return checksum_; }
  // Why Write refused a block: ERAR_EWRITE for a failed write or a cancel by the callback,
  // ERAR_BAD_DATA for data beyond the memory limit.
  int failure() const { return failure_; }

 private:
  Checksum checksum_;
  RARProcessDataProc callback_;
  PendingFile* file_ = nullptr;
  std::vector<std::uint8_t>* memory_ = nullptr;
  std::size_t memoryLimit_ = 0;
  int failure_ = 0;
};

}  // namespace unrar
