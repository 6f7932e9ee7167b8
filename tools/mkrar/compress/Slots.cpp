#include "Slots.h"

#include <algorithm>

namespace mkrar::compress {

SlotTable::SlotTable(std::vector<unsigned> extraBits) : bits_(std::move(extraBits)) {
  std::uint32_t base = 0;
  for (unsigned bits : bits_) {
    bases_.push_back(base);
    base += std::uint32_t{1} << bits;
  }
}

SlotValue SlotTable::Find(std::uint32_t value) const {
  // Finds the first base above the value, then steps back one. For length 11 the bases run 8, 10,
  // 12, so slot 9 is found, with extra 1 in one bit.
  const auto after = std::upper_bound(bases_.begin(), bases_.end(), value);
  const auto slot = static_cast<unsigned>(after - bases_.begin() - 1);
  return {slot, value - bases_[slot], bits_[slot]};
}

const SlotTable& LengthSlots() {
  static const SlotTable table(
      {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5});
  return table;
}

const SlotTable& ShortDistanceSlots() {
  static const SlotTable table({2, 2, 3, 4, 5, 6, 6, 6});
  return table;
}

namespace {

// Slots 0–3 carry no extra bits; slot s ≥ 4 carries min(s/2 − 1, cap) bits, and RAR 2.9's
// slots from 48 on carry 18 (RAR 5's have no cap).
std::vector<unsigned> DistanceBits(unsigned slots, unsigned cap = 16) {
  std::vector<unsigned> bits;
  for (unsigned s = 0; s < slots; ++s)
    bits.push_back(s < 4 ? 0 : s >= 48 && cap == 16 ? 18 : std::min(s / 2 - 1, cap));
  return bits;
}

}  // namespace

const SlotTable& Rar20DistanceSlots() {
  // The 16-bit cap holds from slot 34 on, which makes the 48 ranges end at exactly 2^20.
  static const SlotTable table(DistanceBits(48));
  return table;
}

const SlotTable& Rar29DistanceSlots() {
  static const SlotTable table(DistanceBits(60));
  return table;
}

const SlotTable& Rar5LengthSlots() {
  // Slots 0–7 one length each; then four slots per bit count, r/4 − 1 bits for slot r.
  static const SlotTable table = [] {
    std::vector<unsigned> bits(8, 0);
    for (unsigned r = 8; r < 44; ++r) bits.push_back(r / 4 - 1);
    return SlotTable(bits);
  }();
  return table;
}

const SlotTable& Rar5DistanceSlots() {
  static const SlotTable table(DistanceBits(64, 30));
  return table;
}

}  // namespace mkrar::compress
