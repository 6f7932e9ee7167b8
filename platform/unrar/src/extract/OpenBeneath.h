// The second line behind the checks on names and links: every file and folder below the
// destination is opened so that its resolution cannot leave the folder it starts from.
#pragma once

#include <sys/types.h>

namespace unrar {

// openat(folder, name, flags, mode) with RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS (openat2,
// Linux 5.6 on): a "..", an absolute name or a link that would lead above `folder` fails with
// EXDEV, a /proc magic link with ELOOP, whatever a check before it missed. Where the kernel
// has no openat2 it is plain openat, the checks before it being the only line.
int OpenBeneath(int folder, const char* name, int flags, mode_t mode = 0);

}  // namespace unrar
