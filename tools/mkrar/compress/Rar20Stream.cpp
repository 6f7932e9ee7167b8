/*
 * Turns a file's bytes into symbols and raw bits of the current block, through LZ matches or the
 * audio predictor; the constructor fixes which. In LZ mode GreedyParse calls back into Codable,
 * Literal and Copy: Choose picks the form of a match, and Copy writes it and updates the state
 * that the next Choose reads. The finder, the recent distances and the last match persist between
 * files, so a solid stream can refer back.
 */
#include "Rar20Stream.h"

#include "LengthRuns.h"
#include "Slots.h"

namespace mkrar::compress {

namespace {

// The codes of an LZ block, in the order their lengths are sent.
enum Code : unsigned { kMain = 0, kDistance = 1, kLength = 2 };
constexpr unsigned kBlockSwitch = 269;  // LZ; audio blocks use 256
constexpr unsigned kAudioSwitch = 256;
constexpr std::uint32_t kWindow = 1 << 20;
constexpr unsigned kMatchChain = 16;

// Long matches (270–297) carry one byte more from distance 0x2000 on, and one more from
// 0x40000; recent distances (257–260) one more from 0x101 as well.
unsigned LongBonus(std::uint32_t d) { return (d >= 0x2000) + (d >= 0x40000); }
// At distance 0x2000 this gives 2, so a recent match there needs at least 4 bytes.
unsigned RecentBonus(std::uint32_t d) { return (d >= 0x101) + LongBonus(d); }

}  // namespace

Rar20Stream::Rar20Stream(unsigned audioChannels)
    : audioChannels_(audioChannels), finder_(kWindow, kMatchChain) {
  if (audioChannels_ > 0) audio_.emplace(audioChannels_);
}

std::vector<unsigned> Rar20Stream::CodeSizes() const {
  // 256 byte values and the switch symbol, for each channel.
  if (audio_) return std::vector<unsigned>(audioChannels_, 257);
  return {298, 48, 28};
}

std::vector<int> Rar20Stream::SwitchSymbols() const {
  if (audio_) return std::vector<int>(audioChannels_, kAudioSwitch);
  return {kBlockSwitch, -1, -1};
}

void Rar20Stream::AddSwitch(Block& block) const {
  if (audio_) {
    // The switch must use the code of the channel whose turn it is, as any symbol there would.
    block.Symbol(audio_->Channel(), kAudioSwitch);
  } else {
    block.Symbol(kMain, kBlockSwitch);
  }
}

void Rar20Stream::WriteTable(BitWriter& out, const std::vector<HuffmanCode>& codes) const {
  out.Put(audio_ ? 1 : 0, 1);
  out.Put(0, 1);  // fresh lengths, not changes to the previous table
  // One to four channels are sent as 0 to 3 to fit two bits.
  if (audio_) out.Put(audioChannels_ - 1, 2);
  const LengthTable table(codes, Rar20Runs());
  for (std::uint8_t length : table.PreCodeLengths()) out.Put(length, 4);
  table.WriteRuns(out);
}

void Rar20Stream::Encode(std::string_view data) {
  // Taken before Append, so parsing starts at the new file while older bytes stay available for
  // matches.
  const std::size_t begin = finder_.Size();
  finder_.Append(data);
  if (!audio_) {
    GreedyParse(finder_, begin, *this);
    return;
  }
  for (char byte : data) {
    NextToken();
    // Read before Encode runs, because the order in which arguments are evaluated is unspecified.
    const unsigned channel = audio_->Channel();
    block().Symbol(channel, audio_->Encode(static_cast<std::uint8_t>(byte)));
  }
}

std::array<std::uint32_t, 4> Rar20Stream::Recent() const {
  std::array<std::uint32_t, 4> recent{};
  // Newest first: with ringIndex_ at 5, k = 0 reads slot 0, written last. At index 0 the unsigned
  // wrap gives slot 3, still 0 for none.
  for (unsigned k = 0; k < 4; ++k) recent[k] = ring_[(ringIndex_ - 1 - k) % 4];
  return recent;
}

std::optional<Rar20Stream::Choice> Rar20Stream::Choose(unsigned length,
                                                       std::uint32_t distance) const {
  if (length == lastLength_ && distance == lastDistance_) return Choice{Kind::Last};
  const auto recent = Recent();
  for (unsigned k = 0; k < 4; ++k) {
    // A match too short for its bonus falls through to the other forms, since Copy would otherwise
    // subtract below zero.
    if (recent[k] == distance && length >= 2 + RecentBonus(distance))
      return Choice{Kind::Recent, k + 1};
  }
  if (length == 2 && distance <= 256) return Choice{Kind::Short};
  // From distance 0x40000 on the bonus is 2, so at least 5 bytes are needed.
  if (length >= 3 + LongBonus(distance) && distance <= kWindow) return Choice{Kind::Long};
  return std::nullopt;
}

void Rar20Stream::Literal(std::uint8_t byte) {
  NextToken();
  block().Symbol(kMain, byte);
}

void Rar20Stream::Copy(unsigned length, std::uint32_t distance) {
  NextToken();
  // Has a value because the parser passes only matches that Codable accepted, and NextToken leaves
  // the match state alone.
  const Choice choice = *Choose(length, distance);
  // Fetched after NextToken, which may have replaced the block.
  Block& out = block();
  switch (choice.kind) {
    case Kind::Last:
      out.Symbol(kMain, 256);
      break;
    case Kind::Recent: {
      out.Symbol(kMain, 256 + choice.recent);
      const SlotValue slot = LengthSlots().Find(length - RecentBonus(distance) - 2);
      out.Symbol(kLength, slot.slot);
      out.Bits(slot.extra, slot.extraBits);
      break;
    }
    case Kind::Short: {
      const SlotValue slot = ShortDistanceSlots().Find(distance - 1);
      out.Symbol(kMain, 261 + slot.slot);
      out.Bits(slot.extra, slot.extraBits);
      break;
    }
    case Kind::Long: {
      // Ten bytes at distance 0x2000 are looked up as 10 - 1 - 3 = 6.
      const SlotValue lengthSlot = LengthSlots().Find(length - LongBonus(distance) - 3);
      out.Symbol(kMain, 270 + lengthSlot.slot);
      out.Bits(lengthSlot.extra, lengthSlot.extraBits);
      const SlotValue distanceSlot = Rar20DistanceSlots().Find(distance - 1);
      out.Symbol(kDistance, distanceSlot.slot);
      out.Bits(distanceSlot.extra, distanceSlot.extraBits);
      break;
    }
  }
  // Every form is recorded, even a repeat, so one distance can fill several slots; Choose then
  // takes the newest.
  ring_[ringIndex_++ % 4] = distance;
  lastLength_ = length;
  lastDistance_ = distance;
}

}  // namespace mkrar::compress
