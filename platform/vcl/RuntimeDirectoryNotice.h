// The toolkit's notice of a missing runtime directory.
#pragma once

namespace vcl {

// Where XDG_RUNTIME_DIR is unset (as for root outside a login session), Qt warns at every
// start that it falls back to a folder of its own; it looks there only for a Flatpak
// sandbox's marker file, and the program keeps nothing there, so the user would read a
// warning about nothing. Hides that one message; every other message of Qt goes out as
// before. Call before the toolkit starts.
void HideRuntimeDirectoryNotice();

}  // namespace vcl
