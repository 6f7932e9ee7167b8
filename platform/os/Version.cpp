/*
 * Fills a Windows version record from the kernel's release string.
 */
#include "Version.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstring>

namespace os {

bool GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) return false;
  unsigned major = 0, minor = 0, build = 0;
  utsname name{};
  // "6.8.0-45-generic" gives 6, 8 and 0; numbers that cannot be read stay 0, and the call still
  // succeeds.
  if (uname(&name) == 0) std::sscanf(name.release, "%u.%u.%u", &major, &minor, &build);
  info->dwMajorVersion = major;
  info->dwMinorVersion = minor;
  info->dwBuildNumber = build;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return true;
}

}  // namespace os
