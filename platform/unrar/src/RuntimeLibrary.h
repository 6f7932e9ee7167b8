// Calls of a library opened with dlopen, looked up into typed function pointers.
#pragma once

#include <dlfcn.h>

#include <optional>

namespace unrar {

// Sets `function` to `name` in `library`; false where the library lacks it.
template <typename Function>
bool Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Opens `soname` and fills a table of its calls with `bind(library, table)`, which returns
// false where a call is missing; nullopt where the library cannot be opened or lacks a call
// (some other library of that name: it is closed again, nothing of it was used). A library
// that serves stays loaded for the rest of the process.
template <typename Table, typename BindAll>
std::optional<Table> OpenTable(const char* soname, BindAll bind) {
  void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  Table table{};
  if (!bind(library, table)) {
    ::dlclose(library);
    return std::nullopt;
  }
  return table;
}

}  // namespace unrar
