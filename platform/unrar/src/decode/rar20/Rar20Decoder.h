// Decoder of RAR 2.0 compressed data (unpack versions 20 and 26, which differ only in the
// header's size fields): LZ77 over a 1 MB window with Huffman codes that the stream
// transmits, and blocks in multimedia mode that code 1 to 4 interleaved audio channels as the
// errors of adaptive predictors. Blocks follow each other without realignment; a file that
// continues a solid stream goes on with the previous file's codes, block mode and history.
//
// Memory: the 1 MB window, the packed-data buffer (64 KB) and about 40 KB of codes.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/StreamDecoder.h"

namespace unrar::rar4 {

class Rar20Decoder final : public StreamDecoder {
 public:
  Rar20Decoder();
  ~Rar20Decoder() override;
  Rar20Decoder(const Rar20Decoder&) = delete;
  Rar20Decoder& operator=(const Rar20Decoder&) = delete;

  // See StreamDecoder. The window is always 1 MB, which every offset of the format fits:
  // `dictionarySize` is not used.
  DecodeResult Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                      std::uint32_t dictionarySize, bool solid) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace unrar::rar4
