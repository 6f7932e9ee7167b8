// The toolkit and the D-Bus session bus.
#pragma once

namespace vcl {

// Where no session bus is named (DBUS_SESSION_BUS_ADDRESS unset), tells the toolkit's D-Bus
// library that there is none, instead of letting it run dbus-launch --autolaunch to look for
// one on the display: a fork and an exec while the first window is being built, for nothing
// the program uses. A bus that is named is left as it is. Call before the toolkit starts.
void SkipSessionBusAutolaunch();

}  // namespace vcl
