// The shape every decoder of RAR 1.5-4.x compressed data has: one object per archive, fed one
// file at a time, keeping what a solid stream carries from file to file.
#pragma once

#include <cstdint>

#include "decode/Streams.h"
#include "decode/rar29/DecodeResult.h"

namespace unrar::rar4 {

class StreamDecoder {
 public:
  virtual ~StreamDecoder() = default;

  // Decodes one file of `unpackedSize` bytes from `in` to `out`. With `solid` the stream
  // continues the previous file's state; otherwise the state starts afresh. A solid file that
  // comes first starts a fresh stream; after a file fails, later solid files fail with BadData
  // (their history is lost). `dictionarySize` is the window size the header gives; each
  // decoder clamps it to what its format allows. Returns Ok when all the data reached `out`,
  // BadData for damaged or short data, ReadError when `in` failed, SinkStopped when `out`
  // refused a block, Unsupported or NoMemory.
  virtual DecodeResult Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                              std::uint32_t dictionarySize, bool solid) = 0;
};

}  // namespace unrar::rar4
