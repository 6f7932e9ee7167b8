#include "decode/rar15/RankTable.h"

namespace unrar::rar4 {

void RankTable::Regroup() {
  for (std::uint32_t i = 0; i < 256; ++i) entries_[i] = (entries_[i] & ~0xFFu) | (7 - i / 32);
  counters_.fill(0);
  for (std::uint32_t k = 0; k < 7; ++k) counters_[k] = (7 - k) * 32;
}

std::uint8_t RankTable::Lookup(std::uint32_t index, std::uint32_t limit) {
  index &= 0xFF;
  std::uint32_t entry = entries_[index];
  if ((entry & 0xFF) >= limit) {
    Regroup();
    entry = entries_[index];
  }
  // The counters stay below 256 by the ordering; the mask keeps that true by construction.
  const std::uint32_t first = counters_[entry & 0xFF]++ & 0xFF;
  entries_[index] = entries_[first];
  entries_[first] = entry + 1;
  return static_cast<std::uint8_t>(entry >> 8);
}

}  // namespace unrar::rar4
