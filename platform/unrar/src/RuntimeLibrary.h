// Calls of a library opened with dlopen, looked up into typed function pointers.
#pragma once

#include <dlfcn.h>

namespace unrar {

// Sets `function` to `name` in `library`; false where the library lacks it.
template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

}  // namespace unrar
