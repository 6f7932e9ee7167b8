/*
 * Changes or creates a directory through POSIX calls, throwing an exception built from errno and
 * the path on failure.
 */
#include "DirectoryRoutines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "SysUtils.h"

namespace vcl {

void ChDir(const std::string& directory) {
  if (::chdir(directory.c_str()) != 0) throw InOutErrorFromErrno(errno, directory);
}

void MkDir(const std::string& directory) {
  if (::mkdir(directory.c_str(), 0777) != 0) throw InOutErrorFromErrno(errno, directory);
}

}  // namespace vcl
