// Decoder of RAR 5 compressed data: the RAR 5.0 algorithm and RAR 7.0's variant with its wider
// distance alphabet. One decoder serves one archive: in a solid stream its window, codes and
// repeat distances carry from one file to the next. Decryption is the caller's.
//
// Memory: the window, sized by need: the declared dictionary, but no more than the stream's
// length (a solid file counts the files before it), rounded up to a power of two, at least
// 256 KB of address space, of which only the pages the stream writes are ever touched; one
// block's packed data (at most 16 MB); the queued filters.
#pragma once

#include <cstdint>
#include <memory>

#include "decode/Streams.h"
#include "decode/rar29/DecodeResult.h"

namespace unrar::rar5 {

using rar4::DecodeResult;

struct FileParameters {
  std::uint64_t unpackedSize = 0;
  bool sizeKnown = true;  // otherwise the last block ends the data
  std::uint64_t dictionarySize = 0;
  bool solid = false;          // continues the stream of the file before
  bool wideDistances = false;  // RAR 7.0's algorithm: 80 distance slots
};

class Rar50Decoder {
 public:
  Rar50Decoder();
  ~Rar50Decoder();
  Rar50Decoder(const Rar50Decoder&) = delete;
  Rar50Decoder& operator=(const Rar50Decoder&) = delete;

  // Decodes one file from `in` to `out`. With `solid` the stream continues the previous
  // file's state; a solid file that comes first starts a fresh stream, and after a file
  // fails, later solid files fail with BadData (their history is lost). Returns Ok when all
  // the data reached `out`, BadData for damaged, short or overlong data, ReadError when `in`
  // failed, SinkStopped when `out` refused a block, NoMemory when the window cannot be had.
  DecodeResult Decode(PackedSource& in, UnpackedSink& out, const FileParameters& file);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace unrar::rar5
