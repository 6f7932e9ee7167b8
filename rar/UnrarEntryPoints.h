// The process-wide table of the RAR library's seven functions, shared by every TRAR: the
// loader keeps one copy of the library, so every component that loads it finds the same
// functions, and the table stays valid while any component holds the library.
#pragma once

#include <unrar.h>

#include "os/DynamicLibrary.h"

namespace rararc {

struct UnrarEntryPoints {
  decltype(&::RAROpenArchive) RAROpenArchive = nullptr;
  decltype(&::RARCloseArchive) RARCloseArchive = nullptr;
  decltype(&::RARReadHeader) RARReadHeader = nullptr;
  decltype(&::RARProcessFile) RARProcessFile = nullptr;
  decltype(&::RARSetChangeVolProc) RARSetChangeVolProc = nullptr;
  decltype(&::RARSetProcessDataProc) RARSetProcessDataProc = nullptr;
  decltype(&::RARSetPassword) RARSetPassword = nullptr;

  // Fills every entry from the library, in this order; true when all seven were found.
  bool Fill(os::HMODULE library);
};

extern UnrarEntryPoints unrar;

}  // namespace rararc
