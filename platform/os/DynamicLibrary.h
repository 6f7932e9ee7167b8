// Libraries loaded by name at run time, on the dynamic loader (dlopen, dlsym, dlclose).
//
// A Windows library name ("UnRAR.dll") stands for the shared object built from it: the base
// name in lower case with the `lib` prefix and the `.so` suffix ("libunrar.so"), looked up by
// the loader's ordinary search (the executable's run path, LD_LIBRARY_PATH, the system
// folders). Any other name is handed to the loader as it is. The loader keeps one copy of a
// library however often it is loaded, and unloads it when the last handle is released.
#pragma once

#include <string>
#include <string_view>

namespace os {

using HMODULE = void*;

// The file name the loader is asked for: "UnRAR.dll" gives "libunrar.so", "dir/Midas11.DLL"
// gives "dir/libmidas11.so", "libz.so.1" stays as it is.
std::string SharedObjectName(std::string_view file_name);

// Loads the library; null when it cannot be found or loaded.
HMODULE LoadLibraryA(const char* file_name);

// The address of the exported function; null when it is missing or the module is null.
void* GetProcAddress(HMODULE module, const char* proc_name);

// Releases one hold on the library; false when the module is null or the loader refuses.
bool FreeLibrary(HMODULE module);

}  // namespace os
