// MS-DOS date and time (local time, two-second steps) to and from Unix time.
#pragma once

#include <cstdint>
#include <optional>

namespace unrar {

// Nanoseconds since 1970 (UTC) of a DOS time read as local time; nothing for an invalid date.
std::optional<std::int64_t> DosTimeToUnixNs(std::uint32_t dosTime);

// The local DOS time of a Unix time (seconds); clamped to the years DOS can hold.
std::uint32_t UnixToDosTime(std::int64_t seconds);

}  // namespace unrar
