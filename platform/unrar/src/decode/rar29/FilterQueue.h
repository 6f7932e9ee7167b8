// The filter records of a RAR 2.9 stream: the programs defined so far (recognised by their
// fingerprint as one of the standard filters) and the filters waiting for their block of the
// window to be decoded.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "decode/rar29/DecodeResult.h"
#include "decode/rar29/StandardFilters.h"

namespace unrar::rar4 {

struct PendingFilter {
  FilterKind kind;
  std::uint64_t start;                     // window position of the block's first byte
  std::uint32_t length;                    // the block's size
  std::array<std::uint32_t, 7> registers;  // the VM's R[0..6] as the record sets them
};

class FilterQueue {
 public:
  void Reset();

  // Reads a filter record through `nextByte` (returns the next byte, or -1 when none can be
  // had) into `record`: the flags byte followed by the body.
  template <class NextByte>
  static bool ReadRecord(NextByte&& nextByte, std::vector<std::uint8_t>& record);

  // Defines the filter of `record`, read when the window was at `position`.
  DecodeResult Define(std::span<const std::uint8_t> record, std::uint64_t position);

  bool Empty() const { return pending_.empty(); }
  const PendingFilter& Front() const { return pending_.front(); }
  void PopFront() { pending_.pop_front(); }

 private:
  struct Program {
    FilterKind kind;
    std::uint32_t lastLength = 0;
  };

  std::vector<Program> programs_;
  std::size_t lastProgram_ = 0;
  std::deque<PendingFilter> pending_;
};

template <class NextByte>
bool FilterQueue::ReadRecord(NextByte&& nextByte, std::vector<std::uint8_t>& record) {
  record.clear();
  const int flags = nextByte();
  if (flags < 0) return false;
  record.push_back(static_cast<std::uint8_t>(flags));
  std::size_t size = (flags & 7) + 1;
  if (size == 7) {
    const int extra = nextByte();
    if (extra < 0) return false;
    size = static_cast<std::size_t>(extra) + 7;
  } else if (size == 8) {
    const int high = nextByte();
    const int low = high < 0 ? -1 : nextByte();
    if (low < 0) return false;
    size = static_cast<std::size_t>(high) << 8 | static_cast<std::size_t>(low);
  }
  for (std::size_t i = 0; i < size; ++i) {
    const int byte = nextByte();
    if (byte < 0) return false;
    record.push_back(static_cast<std::uint8_t>(byte));
  }
  return true;
}

}  // namespace unrar::rar4
