#include "SessionBus.h"

#include <cstdlib>

namespace vcl {

void SkipSessionBusAutolaunch() {
  // An address of a transport that libdbus refuses at once, without starting anything.
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", /*overwrite=*/0);
}

}  // namespace vcl
