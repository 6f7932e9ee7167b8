// RAR 5's filters as an encoder applies them: the inverse of what the decoder does to a range
// of its output, so that the window holds the filtered bytes and the file comes out whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mkrar::compress {

// The type codes a filter definition sends.
enum class FilterKind : unsigned { Delta = 0, E8 = 1, E8E9 = 2, Arm = 3, None = 8 };

struct Filter {
  FilterKind kind = FilterKind::None;
  unsigned channels = 0;  // Delta: 1–32 interleaved byte channels
};

// Shorter ranges are not filtered: decoders refuse their definitions.
constexpr std::size_t kMinFilterLength = 4;

// The bytes the decoder turns back into `bytes`, which stand at `position` of their file.
std::string FilterForward(const Filter& filter, std::uint64_t position, std::string_view bytes);

}  // namespace mkrar::compress
