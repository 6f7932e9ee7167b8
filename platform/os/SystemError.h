// System error codes for failed POSIX calls, as the original platform reports them.
#pragma once

#include <cstdint>
#include <string_view>

namespace os {

inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_DISK_FULL = 112;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
// errno values without a counterpart keep their own number above this base.
inline constexpr std::uint32_t kUnmappedErrnoBase = 1000;

// The code for `errnoValue` raised by a call on `path`. ENOENT is 2 when the folder that
// should hold the name exists and 3 when a folder on the way is missing; a path that is not
// given counts as the former.
std::uint32_t SystemErrorFromErrno(int errnoValue, std::string_view path = {});

}  // namespace os
