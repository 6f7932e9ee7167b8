// The run-time library's directory routines. Each raises EInOutError with the system error
// code of its failure (os/SystemError.h), which the framework's error box shows when no
// handler catches it.
#pragma once

#include <string>

namespace vcl {

// Makes `directory` (a relative one from the current directory) the current directory.
void ChDir(const std::string& directory);
// Creates `directory`, a relative one inside the current directory; its parent must exist.
void MkDir(const std::string& directory);

}  // namespace vcl
