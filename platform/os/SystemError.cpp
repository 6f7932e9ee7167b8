/*
 * Translates errno values into Windows error codes. Only ENOENT needs more than the number: the
 * file system is asked whether the folder exists, so the answer reflects the moment of the call,
 * not that of the failure.
 */
#include "SystemError.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace os {
namespace {

// "a/b/c.txt" tests "a/b"; a bare "c.txt" has no parent and counts as present. A folder that
// cannot be examined counts as missing.
bool ContainingFolderMissing(std::string_view path) {
  if (path.empty()) return false;
  std::filesystem::path parent = std::filesystem::path(std::string(path)).parent_path();
  if (parent.empty()) return false;
  std::error_code error;
  return !std::filesystem::is_directory(parent, error);
}

}  // namespace

std::uint32_t SystemErrorFromErrno(int errnoValue, std::string_view path) {
  switch (errnoValue) {
    case ENOENT:
      return ContainingFolderMissing(path) ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    default:
      // EIO, 5 on Linux, becomes 1005.
      return kUnmappedErrnoBase + static_cast<std::uint32_t>(errnoValue);
  }
}

}  // namespace os
