// The one report of a failure that ends the program.
#pragma once

#include <string>

// Shows `message` in a modal "Warning" box with one OK button and, once the box closes,
// ends the program by its orderly way out (exit code 0). Never returns.
[[noreturn]] void FatalError(const std::string& message);
