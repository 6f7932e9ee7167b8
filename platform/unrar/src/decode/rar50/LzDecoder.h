// The decoding loop of RAR 5 blocks: literals, matches with their length and distance slots,
// the four repeat distances and the last length, and the filter records that come among them.
// Its state (codes, repeat distances, last length) carries from block to block and, in a
// solid stream, from file to file.
#pragma once

#include <array>
#include <cstdint>

#include "decode/rar29/Window.h"
#include "decode/rar50/BlockBits.h"
#include "decode/rar50/BlockReader.h"
#include "decode/rar50/Filters.h"
#include "decode/rar50/Tables.h"

namespace unrar::rar5 {

class LzDecoder {
 public:
  // A fresh stream whose distance alphabet has `distanceSymbols` slots.
  void Reset(int distanceSymbols);

  // Starts a block: reads its tables, or keeps the previous block's. BadData when the tables
  // are corrupt or the block has none and no block before it had.
  DecodeResult StartBlock(BlockBits& bits, bool hasTables);

  // Decodes from `bits` into `window` until the block's bits are used up or the window
  // position reaches `limit` (one match may run past it by at most kMaxMatch bytes). Filter
  // records are queued in `filters`. BadData when the data is damaged or runs past the
  // block's end.
  DecodeResult Decode(BlockBits& bits, rar4::Window& window, FilterQueue& filters,
                      std::uint64_t limit);

  // The longest match: a length slot's largest value and the bonus of a far distance.
  static constexpr std::uint32_t kMaxMatch = 0x1001 + 3;

 private:
  // A filter record; its range starts relative to the window position `position`.
  bool ReadFilter(BlockBits& bits, FilterQueue& filters, std::uint64_t position);

  Codes codes_;
  bool haveTables_ = false;
  int distanceSymbols_ = kDistanceSymbols;
  std::array<std::uint64_t, 4> distances_{};
  std::uint32_t lastLength_ = 0;
};

}  // namespace unrar::rar5
