// A loaded module: the player's state of one checked XM file.
#pragma once

#include <cstdint>
#include <memory>

#include "StartUpWarmUp.h"

namespace midas {

struct ModuleDeleter {
  void operator()(openmpt_module* module) const { Sound().openmpt.destroyModule(module); }
};
using ModulePlayer = std::unique_ptr<openmpt_module, ModuleDeleter>;

// Reads, checks and loads the module `fileName`. Returns MIDAS_OK and sets `player`, or the
// error code of the first failure.
std::int32_t LoadModule(const char* fileName, ModulePlayer& player);

}  // namespace midas
