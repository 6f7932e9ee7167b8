/*
 * Cuts the executable's path at its last slash and joins the archive's name to what remains.
 */
#include "ArchiveLocation.h"

std::string ExecutableDirectory(std::string_view executablePath) {
  std::size_t slash = executablePath.rfind('/');
  // Without a slash the length is 0, so ArchiveBeside yields "/" plus the name.
  return std::string(executablePath.substr(0, slash == std::string_view::npos ? 0 : slash));
}

std::string ArchiveBeside(std::string_view executablePath, const std::string& archiveFileName) {
  return ExecutableDirectory(executablePath) + "/" + archiveFileName;
}
