#include "Rar29Stream.h"

#include <algorithm>

#include "LengthRuns.h"
#include "Slots.h"

namespace mkrar::compress {

namespace {

// The codes of a block, in the order their lengths are sent.
enum Code : unsigned { kMain = 0, kDistance = 1, kLowDistance = 2, kRecentLength = 3 };
constexpr unsigned kBlockEnd = 256;  // then a 1 bit: a new table follows
constexpr std::uint32_t kWindow = 1 << 22;
constexpr unsigned kMatchChain = 16;
// Slots from this one on send the distance's low four bits with their own code.
constexpr unsigned kFirstLowDistanceSlot = 10;

unsigned LongBonus(std::uint32_t d) { return (d >= 0x2000) + (d >= 0x40000); }

}  // namespace

Rar29Stream::Rar29Stream() : finder_(kWindow, kMatchChain) {}

void Rar29Stream::AddHistory(std::string_view data) {
  const std::size_t begin = finder_.Size();
  finder_.Append(data);
  for (std::size_t pos = begin; pos < finder_.Size(); ++pos) finder_.Insert(pos);
}

std::vector<unsigned> Rar29Stream::CodeSizes() const { return {299, 60, 17, 28}; }

std::vector<int> Rar29Stream::SwitchSymbols() const { return {kBlockEnd, -1, -1, -1}; }

void Rar29Stream::AddSwitch(Block& block) const {
  block.Symbol(kMain, kBlockEnd);
  block.Bits(1, 1);
}

void Rar29Stream::AddFileEnd(Block& block) const {
  // 256, 0: the file's data ends; 0: the tables stay for the next file of a solid stream.
  // Decoders may stop by count before it, but libunarr reads on to this mark.
  block.Symbol(kMain, kBlockEnd);
  block.Bits(0, 2);
}

void Rar29Stream::WriteTable(BitWriter& out, const std::vector<HuffmanCode>& codes) const {
  out.AlignToByte();
  out.Put(0, 1);  // an LZ block
  out.Put(0, 1);  // fresh lengths, not changes to the previous table
  const LengthTable table(codes, Rar29Runs());
  table.WritePreCode(out);
  table.WriteRuns(out);
}

void Rar29Stream::Encode(std::string_view data) {
  const std::size_t begin = finder_.Size();
  finder_.Append(data);
  GreedyParse(finder_, begin, *this);
}

std::optional<Rar29Stream::Choice> Rar29Stream::Choose(unsigned length,
                                                       std::uint32_t distance) const {
  if (lastLength_ != 0 && length == lastLength_ && distance == lastDistance_)
    return Choice{Kind::Last};
  for (unsigned k = 0; k < 4; ++k) {
    if (recent_[k] == distance) return Choice{Kind::Recent, k};
  }
  if (length == 2 && distance <= 256) return Choice{Kind::Short};
  if (length >= 3 + LongBonus(distance) && distance <= kWindow) return Choice{Kind::Long};
  return std::nullopt;
}

void Rar29Stream::Push(std::uint32_t distance) {
  std::copy_backward(recent_.begin(), recent_.end() - 1, recent_.end());
  recent_[0] = distance;
}

void Rar29Stream::Literal(std::uint8_t byte) {
  NextToken();
  block().Symbol(kMain, byte);
}

void Rar29Stream::Copy(unsigned length, std::uint32_t distance) {
  NextToken();
  const Choice choice = *Choose(length, distance);
  Block& out = block();
  switch (choice.kind) {
    case Kind::Last:
      out.Symbol(kMain, 258);
      return;  // the recent distances and the last match stay as they are
    case Kind::Recent: {
      out.Symbol(kMain, 259 + choice.recent);
      const SlotValue slot = LengthSlots().Find(length - 2);
      out.Symbol(kRecentLength, slot.slot);
      out.Bits(slot.extra, slot.extraBits);
      std::copy_backward(recent_.begin(), recent_.begin() + choice.recent,
                         recent_.begin() + choice.recent + 1);
      recent_[0] = distance;
      break;
    }
    case Kind::Short: {
      const SlotValue slot = ShortDistanceSlots().Find(distance - 1);
      out.Symbol(kMain, 263 + slot.slot);
      out.Bits(slot.extra, slot.extraBits);
      Push(distance);
      break;
    }
    case Kind::Long: {
      const SlotValue lengthSlot = LengthSlots().Find(length - LongBonus(distance) - 3);
      out.Symbol(kMain, 271 + lengthSlot.slot);
      out.Bits(lengthSlot.extra, lengthSlot.extraBits);
      const SlotValue slot = Rar29DistanceSlots().Find(distance - 1);
      out.Symbol(kDistance, slot.slot);
      if (slot.slot < kFirstLowDistanceSlot) {
        out.Bits(slot.extra, slot.extraBits);
      } else {
        out.Bits(slot.extra >> 4, slot.extraBits - 4);
        out.Symbol(kLowDistance, slot.extra & 15);
      }
      Push(distance);
      break;
    }
  }
  lastLength_ = length;
  lastDistance_ = distance;
}

}  // namespace mkrar::compress
