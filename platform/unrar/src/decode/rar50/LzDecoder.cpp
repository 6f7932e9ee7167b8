/*
 * Turns a block's bits into window bytes. StartBlock must succeed before Decode, which may be
 * called repeatedly on the same bits, stopping at the caller's limit and resuming there. Literals
 * and matches go to the window at once, while filter records are only queued, for the caller to
 * apply to a copy of the output. Repeat distances and the last length persist between calls until
 * Reset.
 */
#include "decode/rar50/LzDecoder.h"

namespace unrar::rar5 {

namespace {

// The length a length slot stands for, with its extra bits read.
std::uint32_t SlotLength(BlockBits& bits, std::uint32_t slot) {
  if (slot < 8) return 2 + slot;
  // From slot 8 on, each group of four slots doubles its step: slot 8 covers 10-11 with one extra
  // bit, and slot 43 ends at 2 + (7 << 9) + 511 = 4097.
  const int extra = static_cast<int>(slot / 4 - 1);
  return 2 + ((4 + (slot & 3)) << extra) + bits.Read(extra);
}

// A filter record's number: 1-4 bytes, least significant first.
std::uint32_t FilterNumber(BlockBits& bits) {
  const int bytes = static_cast<int>(bits.Read(2)) + 1;
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= bits.Read(8) << (8 * i);
  return value;
}

}  // namespace

void LzDecoder::Reset(int distanceSymbols) {
  // The old codes stay in memory, but StartBlock refuses a block without tables until new ones are
  // read.
  haveTables_ = false;
  distanceSymbols_ = distanceSymbols;
  distances_.fill(0);
  lastLength_ = 0;
}

DecodeResult LzDecoder::StartBlock(BlockBits& bits, bool hasTables) {
  // A failed table read also clears the flag, so partly read codes are never used by a later
  // block.
  if (hasTables) haveTables_ = ReadTables(bits, distanceSymbols_, codes_);
  return haveTables_ ? DecodeResult::Ok : DecodeResult::BadData;
}

bool LzDecoder::ReadFilter(BlockBits& bits, FilterQueue& filters, std::uint64_t position) {
  Filter filter;
  filter.start = position + FilterNumber(bits);
  filter.length = FilterNumber(bits);
  const std::uint32_t type = bits.Read(3);
  if (type > 3) return false;
  filter.type = static_cast<FilterType>(type);
  if (filter.type == FilterType::Delta) filter.channels = bits.Read(5) + 1;
  if (filter.length < 4 || filter.length > FilterQueue::kMaxLength) return false;
  return filters.Add(filter);
}

DecodeResult LzDecoder::Decode(BlockBits& blockBits, rar4::Window& window, FilterQueue& filters,
                               std::uint64_t limit) {
  // Local copies the compiler can keep in registers; they go back at the end.
  BlockBits bits = blockBits;
  DecodeResult result = DecodeResult::Ok;
  {
    // The inner scope ends the cursor, which writes the position back to the window before this
    // method returns.
    rar4::WindowCursor out(window);
    while (!bits.AtEnd() && out.Position() < limit) {
      const int symbol = codes_.main.Decode(bits);
      if (symbol < 256) {
        if (symbol < 0) {
          result = DecodeResult::BadData;
          break;
        }
        out.Put(static_cast<std::uint8_t>(symbol));
        continue;
      }
      std::uint64_t distance;
      std::uint32_t length;
      if (symbol >= 262) {
        length = SlotLength(bits, static_cast<std::uint32_t>(symbol - 262));
        const int slot = codes_.distance.Decode(bits);
        if (slot < 0) {
          result = DecodeResult::BadData;
          break;
        }
        if (slot < 4) {
          distance = 1 + static_cast<std::uint64_t>(slot);
        } else {
          const int extra = slot / 2 - 1;
          // Slot 12 has 5 extra bits and a base of 1 + (2 << 5) = 65. From 4 extra bits up, the
          // lowest four come from a Huffman code of their own and the rest are read plainly above
          // them.
          distance = 1 + (std::uint64_t{2u + (slot & 1u)} << extra);
          if (extra < 4) {
            distance += bits.Read(extra);
          } else {
            distance += bits.ReadWide(extra - 4) << 4;
            const int low = codes_.lowDistance.Decode(bits);
            if (low < 0) {
              result = DecodeResult::BadData;
              break;
            }
            distance += static_cast<std::uint64_t>(low);
          }
        }
        // Far matches get a longer length: a distance of 0x3000 adds 2. Repeated distances get no
        // such bonus.
        length += (distance > 0x100) + (distance > 0x2000) + (distance > 0x40000);
        distances_[3] = distances_[2];
        distances_[2] = distances_[1];
        distances_[1] = distances_[0];
        distances_[0] = distance;
      } else if (symbol >= 258) {
        const int index = symbol - 258;
        distance = distances_[index];
        // Moves the chosen distance to the front: symbol 260 turns a, b, c, d into c, a, b, d.
        for (int i = index; i > 0; --i) distances_[i] = distances_[i - 1];
        distances_[0] = distance;
        const int slot = codes_.length.Decode(bits);
        if (slot < 0) {
          result = DecodeResult::BadData;
          break;
        }
        length = SlotLength(bits, static_cast<std::uint32_t>(slot));
      } else if (symbol == 257) {
        // With no earlier match there is nothing to repeat, and the symbol is ignored rather than
        // treated as damage.
        if (lastLength_ == 0) continue;
        distance = distances_[0];
        length = lastLength_;
      } else {
        // The record goes through a copy of the bits, so that the loop's own never has its
        // address taken and can stay in registers.
        BlockBits recordBits = bits;
        const bool queued = ReadFilter(recordBits, filters, out.Position());
        bits = recordBits;
        if (!queued) {
          result = DecodeResult::BadData;
          break;
        }
        continue;
      }
      // A repeat of a distance never set (no match yet in this stream) is damage.
      if (distance == 0) {
        result = DecodeResult::BadData;
        break;
      }
      // The stored length includes any distance bonus, so symbol 257 repeats it unchanged.
      lastLength_ = length;
      out.CopyMatch(distance, length);
    }
  }
  // The loop tests for the end only between symbols, so the last one may have used padding bits.
  // Its bytes are in the window by then, but the block is reported as damaged.
  if (result == DecodeResult::Ok && bits.Overrun()) result = DecodeResult::BadData;
  blockBits = bits;
  return result;
}

}  // namespace unrar::rar5
