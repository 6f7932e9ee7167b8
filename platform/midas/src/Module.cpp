#include "Module.h"

#include <vector>

#include "ModuleFile.h"
#include "StartUpWarmUp.h"
#include "XmStructure.h"
#include "midas11.h"

namespace midas {
namespace {

// Working out every sub-song's length at load time would take most of the load: we only
// ever play from the start.
const openmpt_module_initial_ctl kLoadSettings[] = {{"load.skip_subsongs_init", "1"},
                                                    {nullptr, nullptr}};

}  // namespace

std::int32_t LoadModule(const char* fileName, ModulePlayer& player) {
  std::vector<std::uint8_t> contents;
  std::int32_t result = ReadModuleFile(fileName, contents);
  if (result == MIDAS_OK) result = CheckXmStructure(contents);
  if (result != MIDAS_OK) return result;
  int error = OPENMPT_ERROR_OK;
  AwaitWarmModulePlayer();
  // Without libopenmpt there is no player to read the module.
  const SoundCalls& sound = Sound();
  if (!sound.HasOpenmpt()) return MIDAS_ERR_MODULE_REJECTED;
  player.reset(sound.openmpt.createModule(contents.data(), contents.size(), sound.openmpt.logSilent,
                                          nullptr, nullptr, nullptr, &error, nullptr,
                                          kLoadSettings));
  if (player) return MIDAS_OK;
  return error == OPENMPT_ERROR_OUT_OF_MEMORY ? MIDAS_ERR_OUT_OF_MEMORY : MIDAS_ERR_MODULE_REJECTED;
}

}  // namespace midas
