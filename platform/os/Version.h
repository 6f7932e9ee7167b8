// The operating system's version query.
#pragma once

#include <cstdint>

namespace os {

inline constexpr std::uint32_t VER_PLATFORM_WIN32s = 0;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_WINDOWS = 1;
inline constexpr std::uint32_t VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  std::uint32_t dwOSVersionInfoSize;
  std::uint32_t dwMajorVersion;
  std::uint32_t dwMinorVersion;
  std::uint32_t dwBuildNumber;
  std::uint32_t dwPlatformId;
  char szCSDVersion[128];
};

// Fills the record, whose size member the caller sets first; false when that size is not
// the record's. This system reports the NT family (VER_PLATFORM_WIN32_NT) with the
// kernel's release as major.minor.build.
bool GetVersionExA(OSVERSIONINFOA* info);

}  // namespace os
