// Decoder of RAR 1.5 compressed data (unpack version 15): LZ77 over a 64 KB window with fixed
// prefix codes, adaptive rank tables and running averages that choose between the codes, and
// a stored mode for runs of literals. In a solid archive everything but the per-file flag
// state carries over from one file to the next.
//
// Memory: the 64 KB window, the packed-data buffer (64 KB) and a few KB of tables.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/StreamDecoder.h"

namespace unrar::rar4 {

class Rar15Decoder final : public StreamDecoder {
 public:
  Rar15Decoder();
  ~Rar15Decoder() override;
  Rar15Decoder(const Rar15Decoder&) = delete;
  Rar15Decoder& operator=(const Rar15Decoder&) = delete;

  // See StreamDecoder. The window is always 64 KB: `dictionarySize` is not used.
  DecodeResult Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                      std::uint32_t dictionarySize, bool solid) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace unrar::rar4
