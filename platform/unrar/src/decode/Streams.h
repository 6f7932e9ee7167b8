// The byte streams between the library's layers: the volume reader hands packed data to a
// decoder through a PackedSource, and a decoder hands unpacked data to the writer through an
// UnpackedSink.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unrar {

class PackedSource {
 public:
  virtual ~PackedSource() = default;
  // Reads up to `size` bytes of the entry's packed data, across volumes. Returns the number
  // of bytes read, 0 at the end of the packed data, or -1 on a read error or a missing
  // volume.
  virtual std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) = 0;

  // The same for a reader that takes the data where it lies: the bytes are at `data`, which
  // is `buffer` or a buffer of the source's own (one that works ahead), and stay there until
  // the next call. A source is read with one of the two calls only, with the same size.
  struct Piece {
    const std::uint8_t* data;
    std::ptrdiff_t size;
  };
  virtual Piece ReadPiece(std::uint8_t* buffer, std::size_t size) {
    return {buffer, Read(buffer, size)};
  }

  // How much Read gives before it must open another volume (and call the caller's volume
  // callback): a reader on another thread reads no further than this.
  virtual std::uint64_t ReadableInThisVolume() const { return UINT64_MAX; }
};

class UnpackedSink {
 public:
  virtual ~UnpackedSink() = default;
  // Takes the next block of unpacked data (never empty). Returns false to stop decoding: the
  // caller cancelled, or the data could not be written.
  virtual bool Write(const std::uint8_t* data, std::size_t size) = 0;
};

}  // namespace unrar
