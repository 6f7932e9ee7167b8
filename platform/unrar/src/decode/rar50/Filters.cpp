/*
 * Keeps the pending filters in order and undoes one filter on a copied range, passing Delta and
 * the x86 kinds to the routines shared with RAR 2.9.
 */
#include "decode/rar50/Filters.h"

#include <algorithm>

#include "decode/rar29/StandardFilters.h"

namespace unrar::rar5 {

bool FilterQueue::Add(const Filter& filter) {
  if (filters_.size() >= kMaxQueued) return false;
  // Comparing with the last entry is enough, as the queue is already ordered: after a range at 100
  // of length 50, a start of 150 is accepted and 149 refused.
  if (!filters_.empty() && filter.start < filters_.back().start + filters_.back().length) {
    return false;
  }
  filters_.push_back(filter);
  return true;
}

void UndoArm(std::span<std::uint8_t> data, std::uint64_t filePosition) {
  for (std::size_t i = 0; i + 4 <= data.size(); i += 4) {
    if (data[i + 3] != 0xEB) continue;
    const std::uint32_t target = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16);
    // Targets count 4-byte words: 0x500 at file position 0x1000 becomes 0x100. Only the low 24
    // bits are stored, so a negative result wraps.
    const auto relative = static_cast<std::uint32_t>(target - (filePosition + i) / 4);
    data[i] = static_cast<std::uint8_t>(relative);
    data[i + 1] = static_cast<std::uint8_t>(relative >> 8);
    data[i + 2] = static_cast<std::uint8_t>(relative >> 16);
  }
}

void UndoFilter(const Filter& filter, std::span<std::uint8_t> data, std::uint64_t filePosition,
                std::vector<std::uint8_t>& scratch) {
  switch (filter.type) {
    case FilterType::Delta:
      // UndoDelta reads and writes in different orders, so it needs a separate source.
      scratch.assign(data.begin(), data.end());
      rar4::UndoDelta(scratch, data, filter.channels);
      return;
    case FilterType::E8:
    case FilterType::E8E9:
      rar4::UndoE8(data, filePosition, filter.type == FilterType::E8E9, 0x1000000);
      return;
    case FilterType::Arm:
      UndoArm(data, filePosition);
      return;
  }
}

}  // namespace unrar::rar5
