// The blocks a compressed RAR 5 stream is made of: a byte-aligned header (flags, a check byte
// and a 1-3 byte size) followed by the block's data, read whole into a buffer so that the
// decoder's bit reads need no refill and no bounds check beyond the block's end.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/Streams.h"
#include "decode/rar29/DecodeResult.h"

namespace unrar::rar5 {

using rar4::DecodeResult;

struct BlockHeader {
  bool last = false;       // the file's data ends with this block
  bool hasTables = false;  // the block starts with new Huffman tables
  std::uint64_t bits = 0;  // how many bits of the block's data belong to its stream
};

class BlockReader {
 public:
  // Zero bytes after the block's data: more than one symbol (or one step of the table read)
  // reads past the block's end before the decoder sees it has passed it.
  static constexpr std::size_t kPadding = 64;

  explicit BlockReader(PackedSource& source) : source_(source) {}

  // Reads the next block: Ok with the block in `header` and Data(); BadData for a damaged or
  // cut header or data; ReadError when the source fails. `endOfData` tells, with BadData,
  // that the source ended cleanly before the block's first byte.
  DecodeResult Next(BlockHeader& header, bool& endOfData);

  // The block's data, followed by kPadding zero bytes.
  const std::uint8_t* Data() const { return data_.data(); }

 private:
  // Reads exactly `size` bytes; the count read, or -1 when the source failed.
  std::ptrdiff_t ReadFully(std::uint8_t* buffer, std::size_t size);

  PackedSource& source_;
  std::vector<std::uint8_t> data_;
};

}  // namespace unrar::rar5
