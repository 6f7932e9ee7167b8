// How one fuzz input carries a whole volume set: the volumes' bytes one after the other, each
// separated from the next by kVolumeSeparator.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fuzz {

inline constexpr std::string_view kVolumeSeparator = "\n--next-volume--\n";
// More volumes than any input needs to reach the volume code; the rest stays in the last one.
inline constexpr std::size_t kMaxVolumes = 8;

inline std::vector<std::span<const std::uint8_t>> SplitVolumes(
    std::span<const std::uint8_t> input) {
  std::vector<std::span<const std::uint8_t>> volumes;
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  std::size_t start = 0;
  for (std::size_t at; volumes.size() + 1 < kMaxVolumes &&
                       (at = text.find(kVolumeSeparator, start)) != std::string_view::npos;) {
    volumes.push_back(input.subspan(start, at - start));
    start = at + kVolumeSeparator.size();
  }
  volumes.push_back(input.subspan(start));
  return volumes;
}

}  // namespace fuzz
