#include "Module.h"

#include <vector>

#include "ModuleFile.h"
#include "XmStructure.h"
#include "midas11.h"

namespace midas {

std::int32_t LoadModule(const char* fileName, ModulePlayer& player) {
  std::vector<std::uint8_t> contents;
  std::int32_t result = ReadModuleFile(fileName, contents);
  if (result == MIDAS_OK) result = CheckXmStructure(contents);
  if (result != MIDAS_OK) return result;
  int error = OPENMPT_ERROR_OK;
  player.reset(openmpt_module_create_from_memory2(contents.data(), contents.size(),
                                                  openmpt_log_func_silent, nullptr, nullptr,
                                                  nullptr, &error, nullptr, nullptr));
  if (player) return MIDAS_OK;
  return error == OPENMPT_ERROR_OUT_OF_MEMORY ? MIDAS_ERR_OUT_OF_MEMORY : MIDAS_ERR_MODULE_REJECTED;
}

}  // namespace midas
