#include "UnrarEntryPoints.h"

#include <algorithm>
#include <iterator>

namespace rararc {

UnrarEntryPoints unrar;

namespace {

template <class Function>
bool Lookup(os::HMODULE library, const char* name, Function*& entry) {
  entry = reinterpret_cast<Function*>(os::GetProcAddress(library, name));
  return entry != nullptr;
}

}  // namespace

bool UnrarEntryPoints::Fill(os::HMODULE library) {
  // A braced list is evaluated in order, so every entry is looked up even after a miss.
  const bool found[] = {
      Lookup(library, "RAROpenArchive", RAROpenArchive),
      Lookup(library, "RARCloseArchive", RARCloseArchive),
      Lookup(library, "RARReadHeader", RARReadHeader),
      Lookup(library, "RARProcessFile", RARProcessFile),
      Lookup(library, "RARSetChangeVolProc", RARSetChangeVolProc),
      Lookup(library, "RARSetProcessDataProc", RARSetProcessDataProc),
      Lookup(library, "RARSetPassword", RARSetPassword),
  };
  return std::all_of(std::begin(found), std::end(found), [](bool f) { return f; });
}

}  // namespace rararc
