/*
 * Turns one PPMd block into window bytes: the model supplies each symbol, and escape_ marks the
 * one after it as a command. ReadHeader has to succeed before Decode, as it makes sure a model is
 * running and primes range_ from the bit reader. Model and range state stay in the object, so
 * Decode can stop at a limit and be called again, and ReadEndMarker can carry on from the same
 * place.
 */
#include "decode/rar29/PpmdBlockDecoder.h"

namespace unrar::rar4 {

namespace {
constexpr std::uint32_t kNewModel = 0x20;
constexpr std::uint32_t kEscapeGiven = 0x40;
constexpr std::uint32_t kDefaultEscape = 2;
}  // namespace

DecodeResult PpmdBlockDecoder::ReadHeader(BitReader& bits) {
  const std::uint32_t flags = bits.Read(7);
  std::uint32_t memory = 0;
  // The byte counts MiB less one: 0 asks for 1 MiB, 255 for 256 MiB.
  if (flags & kNewModel) memory = (bits.Read(8) + 1) << 20;
  escape_ = static_cast<int>((flags & kEscapeGiven) ? bits.Read(8) : kDefaultEscape);
  if (bits.Overrun()) return DecodeResult::BadData;

  if (flags & kNewModel) {
    int order = static_cast<int>(flags & 0x1F) + 1;
    // Orders above 16 go in steps of 3: field 16 gives 17 and then 19, field 31 gives 32 and then
    // 64, the model's kMaxOrder.
    if (order > 16) order = 16 + (order - 16) * 3;
    if (order == 1) {
      model_.Discard();
      return DecodeResult::BadData;
    }
    if (!model_.Start(memory, order)) return DecodeResult::NoMemory;
  } else if (!model_.Started()) {
    return DecodeResult::BadData;
  }
  range_.Init(bits);
  return bits.Overrun() ? DecodeResult::BadData : DecodeResult::Ok;
}

DecodeResult PpmdBlockDecoder::Decode(BitReader& bits, Window& window, FilterQueue& filters,
                                      std::uint64_t limit, BlockEnd& end) {
  end = BlockEnd::Limit;
  const auto next = [this] { return model_.DecodeSymbol(range_); };
  while (window.Position() < limit) {
    if (bits.Overrun()) return DecodeResult::BadData;
    const int character = next();
    if (character < 0) return DecodeResult::BadData;
    if (character != escape_) {
      window.Put(static_cast<std::uint8_t>(character));
      continue;
    }
    const int code = next();
    switch (code) {
      case -1:
        return DecodeResult::BadData;
      case 0:
        end = BlockEnd::NewBlock;
        return DecodeResult::Ok;
      case 2:
        end = BlockEnd::EndOfData;
        return DecodeResult::Ok;
      case 3: {
        if (!FilterQueue::ReadRecord(next, record_)) return DecodeResult::BadData;
        const DecodeResult result = filters.Define(record_, window.Position());
        if (result != DecodeResult::Ok) return result;
        break;
      }
      case 4: {
        // Three bytes, high first, plus 2: 0, 1, 0 gives distance 258. Lengths run from 32 to 287.
        std::uint32_t distance = 0;
        for (int i = 0; i < 3; ++i) {
          const int byte = next();
          if (byte < 0) return DecodeResult::BadData;
          distance = (distance << 8) | static_cast<std::uint32_t>(byte);
        }
        const int length = next();
        if (length < 0) return DecodeResult::BadData;
        window.CopyMatch(distance + 2, static_cast<std::uint32_t>(length) + 32);
        break;
      }
      case 5: {
        const int length = next();
        if (length < 0) return DecodeResult::BadData;
        window.CopyMatch(1, static_cast<std::uint32_t>(length) + 4);
        break;
      }
      default:
        // Code 1 stands for the escape character itself; the archiver writes no other codes,
        // and they are read the same way.
        window.Put(static_cast<std::uint8_t>(escape_));
        break;
    }
  }
  // The loop tests for overrun only before a symbol, so the last one needs its own test.
  return bits.Overrun() ? DecodeResult::BadData : DecodeResult::Ok;
}

bool PpmdBlockDecoder::ReadEndMarker() {
  constexpr int kEndOfData = 2;
  if (model_.DecodeSymbol(range_) == escape_ && model_.DecodeSymbol(range_) == kEndOfData) {
    return true;
  }
  model_.Discard();
  return false;
}

}  // namespace unrar::rar4
