#include "archive/DosTime.h"

#include <ctime>

namespace unrar {

namespace {

// The Unix time of the start of the local hour that `dosHour` (a DOS time without its
// minutes and seconds) names. mktime looks at the time zone file on every call, one system
// call per file; the files of an archive mostly share a few hours, so the last one is kept.
std::optional<std::time_t> HourStart(std::uint32_t dosHour) {
  thread_local std::uint32_t lastHour = 0;
  thread_local std::optional<std::time_t> lastStart;
  if (lastStart && dosHour == lastHour) return lastStart;
  std::tm tm{};
  tm.tm_hour = static_cast<int>(dosHour & 0x1F);
  tm.tm_mday = static_cast<int>((dosHour >> 5) & 0x1F);
  tm.tm_mon = static_cast<int>((dosHour >> 10) & 0x0F) - 1;
  tm.tm_year = static_cast<int>(dosHour >> 14) + 80;
  tm.tm_isdst = -1;
  if (tm.tm_mday == 0 || tm.tm_mon < 0 || tm.tm_mon > 11) return std::nullopt;
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  lastHour = dosHour;
  lastStart = t;
  return t;
}

}  // namespace

std::optional<std::int64_t> DosTimeToUnixNs(std::uint32_t dosTime) {
  const auto start = HourStart(dosTime >> 11);
  if (!start) return std::nullopt;
  const auto seconds = static_cast<std::int64_t>((dosTime >> 5) & 0x3F) * 60 + (dosTime & 0x1F) * 2;
  return (static_cast<std::int64_t>(*start) + seconds) * 1'000'000'000;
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
