// The adaptive tables of RAR 1.5: 256 entries, each a byte value and a class (how often it
// was used, roughly). A look-up returns the value at an index and moves the entry towards the
// front of the next class, so frequent values get small indices; when a class runs out, the
// table is regrouped into eight classes of 32.
#pragma once

#include <array>
#include <cstdint>

namespace unrar::rar4 {

class RankTable {
 public:
  // Starts the table with value(i) at index i, all in class 0, and no counts.
  template <typename Value>
  void Start(Value value) {
    for (std::uint32_t i = 0; i < 256; ++i) entries_[i] = (value(i) & 0xFF) << 8;
    counters_.fill(0);
  }

  // Gives the entries classes 7 down to 0 by groups of 32 (values kept), and each class's
  // counter the index of its group's first entry.
  void Regroup();

  // Returns the value at `index` (0-255) and promotes its entry by one class. An entry whose
  // class has reached `limit` regroups the table first.
  std::uint8_t Lookup(std::uint32_t index, std::uint32_t limit);

 private:
  // Value in bits 8-15, class in bits 0-7. The classes are in descending order by index, and
  // counters_[c] is the index of the first entry of class c.
  std::array<std::uint32_t, 256> entries_{};
  std::array<std::uint32_t, 256> counters_{};
};

}  // namespace unrar::rar4
