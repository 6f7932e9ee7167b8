// The fixed text of each error code.
#include <array>
#include <cstddef>

#include "midas11.h"

namespace {

// Indexed by code; the static_assert below keeps the table and the enum in step.
constexpr std::array kMessages = {
    "OK",
    "The music library was not started",
    "The music library is not initialised",
    "The music library is initialised already",
    "Unable to open the sound output",
    "Invalid argument",
    "Unable to open file",
    "Not a file",
    "Unable to read file",
    "File too large for a module",
    "Not a valid module: not an XM module",
    "Not a valid module: unsupported XM version",
    "Not a valid module: truncated header",
    "Not a valid module: header values out of range",
    "Not a valid module: truncated pattern data",
    "Not a valid module: damaged pattern header",
    "Not a valid module: truncated instrument data",
    "Not a valid module: damaged instrument header",
    "Not a valid module: truncated sample data",
    "Not a valid module: the player cannot read it",
    "Out of memory",
    "Invalid module handle",
    "Invalid play handle",
    "The module is playing already",
    "The module is playing and cannot be freed",
};
// The last code is 24, so 25 texts are required. Only the count is checked: each text must stand
// at its code's position, and a code added after the last one must also replace the name used
// here.
static_assert(kMessages.size() == MIDAS_ERR_MODULE_PLAYING + 1);

}  // namespace

extern "C" const char* MIDASgetErrorMessage(int32_t errorCode) {
  // The array's index operator need not check its range, so this test does: 0 to 24 pass, while -1
  // and 25 get the fallback text. The sign is tested before the cast makes the value unsigned.
  if (errorCode < 0 || static_cast<std::size_t>(errorCode) >= kMessages.size()) {
    return "Unknown error";
  }
  return kMessages[static_cast<std::size_t>(errorCode)];
}
