// The running executable's full path, as the system reports it for the main module.
#pragma once

#include <string>

namespace os {

// The absolute path of the executable, of any length; empty if the system cannot tell.
std::string GetModuleFileName();

}  // namespace os
