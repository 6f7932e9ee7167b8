// Slot tables of RAR 2.0, 2.9 and 5 LZ: a value is coded as a slot's symbol plus extra bits
// above the slot's base. Each base is the running sum of 2^bits of the slots before it.
#pragma once

#include <cstdint>
#include <vector>

namespace mkrar::compress {

struct SlotValue {
  unsigned slot;
  std::uint32_t extra;
  unsigned extraBits;
};

class SlotTable {
 public:
  explicit SlotTable(std::vector<unsigned> extraBits);
  // The slot whose range holds `value` (which must be in the table's range) and the rest.
  SlotValue Find(std::uint32_t value) const;

 private:
  std::vector<unsigned> bits_;
  std::vector<std::uint32_t> bases_;
};

// Lengths (28 slots, 0–255), shared by both formats and all their length codes.
const SlotTable& LengthSlots();
// Short distances minus one (8 slots, 0–255).
const SlotTable& ShortDistanceSlots();
// RAR 2.0 distances minus one (48 slots, below 1 MiB).
const SlotTable& Rar20DistanceSlots();
// RAR 2.9 distances minus one (60 slots, below 4 MiB).
const SlotTable& Rar29DistanceSlots();
// RAR 5 lengths minus two (44 slots, 0–4095).
const SlotTable& Rar5LengthSlots();
// RAR 5 distances minus one (64 slots, below 4 GiB; RAR 7's slots 64–79 lie beyond).
const SlotTable& Rar5DistanceSlots();

}  // namespace mkrar::compress
