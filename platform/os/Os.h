// The operating-system services the installer uses, on Linux.
//
// Provides: the version query (GetVersionExA, always the NT family), the screen size
// (GetSystemMetrics) and work area (SystemParametersInfoA) from Qt's primary screen, the
// executable's path (/proc/self/exe), the mapping of errno onto the original platform's
// system error codes, and libraries by name (dlopen/dlsym/dlclose, DynamicLibrary.h).
// Leaves out: everything else of the Win32 interface; change notifications; multiple
// screens (the primary one stands for the desktop).
// Stands on: POSIX, glibc's dynamic loader and Qt Gui.
#pragma once

#include "ModuleFileName.h"
#include "Screen.h"
#include "SystemError.h"
#include "Version.h"
