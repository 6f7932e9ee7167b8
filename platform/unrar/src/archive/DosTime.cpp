#include "archive/DosTime.h"

#include <ctime>

namespace unrar {

std::optional<std::int64_t> DosTimeToUnixNs(std::uint32_t dosTime) {
  std::tm tm{};
  tm.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
  tm.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
  tm.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
  tm.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
  tm.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
  tm.tm_year = static_cast<int>(dosTime >> 25) + 80;
  tm.tm_isdst = -1;
  if (tm.tm_mday == 0 || tm.tm_mon < 0 || tm.tm_mon > 11) return std::nullopt;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<std::int64_t>(t) * 1'000'000'000;
}

std::uint32_t UnixToDosTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) return (1u << 21) | (1u << 16);
  if (tm.tm_year > 80 + 127) return 0xFF9FBF7Du;  // 2107-12-31 23:59:58
  return static_cast<std::uint32_t>(tm.tm_year - 80) << 25 |
         static_cast<std::uint32_t>(tm.tm_mon + 1) << 21 |
         static_cast<std::uint32_t>(tm.tm_mday) << 16 |
         static_cast<std::uint32_t>(tm.tm_hour) << 11 | static_cast<std::uint32_t>(tm.tm_min) << 5 |
         static_cast<std::uint32_t>(tm.tm_sec / 2);
}

}  // namespace unrar
