// The process id, asked once and again in a forked child, whose temporary names and
// per-process state must differ from its parent's.
#pragma once

#include <sys/types.h>

namespace unrar {

pid_t ProcessId();

}  // namespace unrar
