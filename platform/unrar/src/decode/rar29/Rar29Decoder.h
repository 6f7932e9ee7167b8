// Decoder of RAR 2.9-4.x compressed data (unpack versions 29 and 36): LZ with Huffman tables,
// PPMd variant H blocks and the standard filters (E8, E8E9, Delta, RGB, Audio). One decoder
// serves one archive: in a solid archive its window, tables, model and filter programs carry
// over from one file to the next.
//
// Left out: filter programs that are none of the standard ones, such as the Itanium filter or
// custom VM code: a file that uses one fails with Unsupported. Decryption is the caller's.
//
// Memory: the window (the dictionary size, but no more than the stream's unpacked length
// rounded up to a power of two, at least 256 KB so that a filtered block fits, at most 4 MB),
// a PPMd block's declared model size, and well under 1 MB besides.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/StreamDecoder.h"

namespace unrar::rar4 {

class Rar29Decoder final : public StreamDecoder {
 public:
  Rar29Decoder();
  ~Rar29Decoder() override;
  Rar29Decoder(const Rar29Decoder&) = delete;
  Rar29Decoder& operator=(const Rar29Decoder&) = delete;

  // Decodes one file of `unpackedSize` bytes from `in` to `out`. With `solid` the stream
  // continues the previous file's state; otherwise the state starts afresh. `dictionarySize`
  // is the window size the header gives (at most 4 MB). To skip a file of a solid archive,
  // decode it into a sink that discards. After a file fails, later solid files fail too:
  // their history is lost. A solid file that comes first starts a fresh stream.
  DecodeResult Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                      std::uint32_t dictionarySize, bool solid) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace unrar::rar4
