/*
 * Maps Windows-style library calls onto the dynamic loader. LoadLibraryA translates the name and
 * returns dlopen's handle, which the other two calls take back. Each successful load needs its own
 * FreeLibrary.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>

namespace os {

namespace {

constexpr std::string_view kWindowsSuffix = ".dll";

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
           // tolower is undefined for negative values, which a plain char above 127 may have.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

// For "dir/Midas11.DLL" base_start is 4 and the base is 15 - 4 - 4 = 7 characters, "Midas11"; the
// folder keeps its case.
std::string SharedObjectName(std::string_view file_name) {
  if (!EndsWithIgnoringCase(file_name, kWindowsSuffix)) return std::string(file_name);
  const std::size_t base_start = file_name.rfind('/') + 1;  // npos + 1 is 0: no folder
  std::string base(
      file_name.substr(base_start, file_name.size() - base_start - kWindowsSuffix.size()));
  std::transform(base.begin(), base.end(), base.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return std::string(file_name.substr(0, base_start)) + "lib" + base + ".so";
}

HMODULE LoadLibraryA(const char* file_name) {
  // RTLD_NOW makes a library with unresolved symbols fail here, not at a later call.
  return dlopen(SharedObjectName(file_name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(HMODULE module, const char* proc_name) {
  // dlsym with a null handle would search the whole process, not the module.
  return module == nullptr ? nullptr : dlsym(module, proc_name);
}

bool FreeLibrary(HMODULE module) { return module != nullptr && dlclose(module) == 0; }

}  // namespace os
