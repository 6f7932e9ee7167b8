// The music library's check of an XM module's structure, and libopenmpt's loading of what it
// passes, as the library loads a module.
#include <libopenmpt/libopenmpt.h>

#include <span>

#include "../FuzzTarget.h"
#include "XmStructure.h"
#include "midas11.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (midas::CheckXmStructure(std::span(data, size)) != MIDAS_OK) return 0;
  // The library's own load settings: sub-songs are not measured.
  const openmpt_module_initial_ctl settings[] = {{"load.skip_subsongs_init", "1"},
                                                 {nullptr, nullptr}};
  openmpt_module* module = openmpt_module_create_from_memory2(
      data, size, openmpt_log_func_silent, nullptr, nullptr, nullptr, nullptr, nullptr, settings);
  if (module != nullptr) openmpt_module_destroy(module);
  return 0;
}
