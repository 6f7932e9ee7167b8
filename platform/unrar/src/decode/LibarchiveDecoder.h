// Decoding of compressed RAR 5 entries by libarchive, fed by our own volume set.
//
// libarchive never sees the archive's files: for each entry we hand it a stream that holds a
// signature, a main header of our making, the entry's header as stored and its packed data
// as the volume set reads it. A file split across volumes gets, at each volume change, the
// continuation header, which is how libarchive reads on into a compressed file's next part.
// Solid entries continue the stream of the entry before them, so libarchive keeps its
// dictionary; any other entry starts a new stream.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/Block.h"
#include "archive/VolumeSet.h"
#include "decode/Decoder.h"
#include "decode/Streams.h"

namespace unrar {

class LibarchiveDecoder {
 public:
  LibarchiveDecoder();
  ~LibarchiveDecoder();
  LibarchiveDecoder(const LibarchiveDecoder&) = delete;
  LibarchiveDecoder& operator=(const LibarchiveDecoder&) = delete;

  // Decodes the current entry of `volumes`, whose packed data `packed` reads, to `sink`, at
  // most `limit` bytes (more is damage).
  DecodeResult Decode(VolumeSet& volumes, PackedSource& packed, UnpackedSink& sink,
                      std::uint64_t limit);
  // Drops the running stream: the next entry starts afresh.
  void Reset();

 private:
  struct Session;
  std::unique_ptr<Session> session_;
};

}  // namespace unrar
