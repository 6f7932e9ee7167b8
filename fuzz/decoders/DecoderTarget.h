// The shared frame of the decoder targets. An input holds the files of one stream:
//
//   byte 0           the dictionary: 64 KB << (byte % 7)
//   then per file    flags (bit 0: solid, continuing the previous file; never for the
//                    first, so one decoder can serve every input as one serves an archive's
//                    files; for RAR 5, bit 1: the size is unknown, so the unpacked size only
//                    caps what the sink takes, and bit 2: RAR 7.0's distance alphabet),
//                    unpacked size (3
//                    bytes, little-endian), packed length (3 bytes; cut to what is left), and
//                    that many bytes of packed data
//
// Each target defines LLVMFuzzerTestOneInput as a call of DecodeFiles with its decoder, which
// aborts when a decoder hands out more bytes than the file's unpacked size.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

#include "../FuzzTarget.h"
#include "decode/Streams.h"

namespace fuzz {

// More files than a solid stream needs to carry state across; keeps a run short.
inline constexpr int kMaxFiles = 4;

struct FileRun {
  std::uint64_t unpackedSize = 0;
  std::uint32_t dictionarySize = 0;
  bool solid = false;
  bool sizeUnknown = false;
  bool wideDistances = false;
};

class BytesSource final : public unrar::PackedSource {
 public:
  explicit BytesSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    if (n != 0) std::memcpy(buffer, bytes_.data(), n);
    bytes_ = bytes_.subspan(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Aborts when a decoder hands out more than `limit` bytes, or, with `stopAtLimit`, refuses
// them (a stream of unknown size has no limit a decoder could keep).
class BoundedSink final : public unrar::UnpackedSink {
 public:
  BoundedSink(std::uint64_t limit, bool stopAtLimit) : limit_(limit), stopAtLimit_(stopAtLimit) {}
  bool Write(const std::uint8_t*, std::size_t size) override {
    if (size == 0) std::abort();
    if (size > limit_ - written_) {
      if (stopAtLimit_) return false;
      std::abort();
    }
    written_ += size;
    return true;
  }

 private:
  std::uint64_t limit_;
  bool stopAtLimit_;
  std::uint64_t written_ = 0;
};

inline std::uint32_t Read24(std::span<const std::uint8_t> bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16;
}

// Calls `decode(source, sink, run)` for each file of the input.
template <typename Decode>
int DecodeFiles(const std::uint8_t* data, std::size_t size, Decode decode) {
  std::span<const std::uint8_t> input(data, size);
  if (input.empty()) return 0;
  FileRun run;
  run.dictionarySize = std::uint32_t{64 * 1024} << (input[0] % 7);
  input = input.subspan(1);
  for (int file = 0; file < kMaxFiles && input.size() >= 7; ++file) {
    run.solid = file > 0 && (input[0] & 1) != 0;
    run.sizeUnknown = (input[0] & 2) != 0;
    run.wideDistances = (input[0] & 4) != 0;
    run.unpackedSize = Read24(input.subspan(1));
    const std::size_t packed = std::min<std::size_t>(Read24(input.subspan(4)), input.size() - 7);
    BytesSource source(input.subspan(7, packed));
    BoundedSink sink(run.unpackedSize, run.sizeUnknown);
    decode(source, sink, run);
    input = input.subspan(7 + packed);
  }
  return 0;
}

}  // namespace fuzz
