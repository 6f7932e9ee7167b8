/*
 * Reads the link that Linux keeps to the running program; errors become an empty string.
 */
#include "ModuleFileName.h"

#include <filesystem>
#include <system_error>

namespace os {

std::string GetModuleFileName() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

}  // namespace os
