// Screen size and work area, from the toolkit's primary screen.
#pragma once

#include <cstdint>

namespace os {

struct RECT {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// The width or height of the primary screen in pixels; 0 for other indices or when there is
// no screen.
int GetSystemMetrics(int index);

inline constexpr std::uint32_t SPI_GETWORKAREA = 0x0030;
// With SPI_GETWORKAREA fills the RECT at `value` with the desktop less the panels the window
// system reserves; false for other actions or when there is no screen.
bool SystemParametersInfoA(std::uint32_t action, std::uint32_t parameter, void* value,
                           std::uint32_t notify);

}  // namespace os
