// The filters of RAR 5 (DELTA, E8, E8E9, ARM): what a filter record says, the queue of
// filters waiting for their range to be decoded, and the transforms that undo them.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

namespace unrar::rar5 {

enum class FilterType : std::uint8_t { Delta = 0, E8 = 1, E8E9 = 2, Arm = 3 };

struct Filter {
  std::uint64_t start = 0;  // window position of the range's first byte
  std::uint32_t length = 0;
  FilterType type = FilterType::Delta;
  std::uint32_t channels = 0;  // DELTA only
};

// Filters in definition order, each over a range that starts at or after the end of the one
// before it.
class FilterQueue {
 public:
  // The longest range a filter may cover.
  static constexpr std::uint32_t kMaxLength = 0x400000;

  // Queues `filter`; false when its range is out of order or the queue is full (damage).
  bool Add(const Filter& filter);
  bool Empty() const { return filters_.empty(); }
  const Filter& Front() const { return filters_.front(); }
  void PopFront() { filters_.pop_front(); }
  void Clear() { filters_.clear(); }

 private:
  // No valid stream has more filters waiting than a block defines between its data.
  static constexpr std::size_t kMaxQueued = 8192;
  std::deque<Filter> filters_;
};

// Undoes `filter` on `data`, the unfiltered copy of its range, which lies at `filePosition`
// in the file. `scratch` is working memory the call may resize.
void UndoFilter(const Filter& filter, std::span<std::uint8_t> data, std::uint64_t filePosition,
                std::vector<std::uint8_t>& scratch);

// In place: turns the absolute targets of ARM BL instructions back into relative ones.
void UndoArm(std::span<std::uint8_t> data, std::uint64_t filePosition);

}  // namespace unrar::rar5
