/*
 * Reads one block at a time from the packed source: two fixed bytes, the size bytes, then the
 * data. The header is verified before its size is used, and the buffer is reused, so a call to
 * Next overwrites the previous block's data.
 */
#include "decode/rar50/BlockReader.h"

#include <algorithm>

namespace unrar::rar5 {

std::ptrdiff_t BlockReader::ReadFully(std::uint8_t* buffer, std::size_t size) {
  std::size_t done = 0;
  // The source may return less than asked. A read of 0 ends the loop with a short count, which
  // callers must compare with the size they wanted.
  while (done < size) {
    const std::ptrdiff_t got = source_.Read(buffer + done, size - done);
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<std::ptrdiff_t>(done);
}

DecodeResult BlockReader::Next(BlockHeader& header, bool& endOfData) {
  endOfData = false;
  std::uint8_t start[5];
  std::ptrdiff_t got = ReadFully(start, 2);
  if (got < 0) return DecodeResult::ReadError;
  if (got != 2) {
    endOfData = got == 0;
    return DecodeResult::BadData;
  }
  const std::uint8_t flags = start[0];
  const int sizeBytes = ((flags >> 3) & 7) + 1;
  if (sizeBytes > 3) return DecodeResult::BadData;
  got = ReadFully(start + 2, static_cast<std::size_t>(sizeBytes));
  if (got < 0) return DecodeResult::ReadError;
  if (got != sizeBytes) return DecodeResult::BadData;
  // Flags 0xC7 with the single size byte 0x10 need the check byte 0x5A ^ 0xC7 ^ 0x10 = 0x8D, and
  // give 128 bits.
  std::uint8_t check = 0x5A ^ flags;
  std::uint64_t size = 0;
  for (int i = 0; i < sizeBytes; ++i) {
    check ^= start[2 + i];
    size |= std::uint64_t{start[2 + i]} << (8 * i);
  }
  if (check != start[1]) return DecodeResult::BadData;

  data_.resize(size + kPadding);
  got = ReadFully(data_.data(), size);
  if (got < 0) return DecodeResult::ReadError;
  if (static_cast<std::uint64_t>(got) != size) return DecodeResult::BadData;
  // A reused buffer may still hold old data here, so the padding is zeroed for every block.
  std::fill_n(data_.data() + size, kPadding, std::uint8_t{0});
  header.last = flags & 0x40;
  header.hasTables = flags & 0x80;
  // Only the top (flags & 7) + 1 bits of the last byte belong to the block.
  header.bits = size == 0 ? 0 : (size - 1) * 8 + (flags & 7) + 1;
  return DecodeResult::Ok;
}

}  // namespace unrar::rar5
