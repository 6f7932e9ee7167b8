/*
 * Fills tables of function pointers from shared libraries opened at run time, all or nothing for
 * each library. The type of the table selects the FindAll overload that looks up its calls, and
 * the first one missing empties the whole table again. The error string doubles as the state that
 * the Has methods of SoundCalls read, so it is written only on failure.
 */
#include "SoundLibraries.h"

#include <dlfcn.h>

namespace midas {
namespace {

// Sets `call` to the library's function `name`; false (and `error` set) when it has none.
template <typename Function>
bool Find(void* library, const char* name, Function& call, std::string& error) {
  call = reinterpret_cast<Function>(::dlsym(library, name));
  // Read right after the failed lookup, because a later dl call could replace or clear the
  // message.
  if (call == nullptr) error = ::dlerror();
  return call != nullptr;
}

bool FindAll(void* library, PulseCalls& pulse, std::string& error) {
  // The chain stops at the first missing call, so `error` tells of that one.
  return Find(library, "pa_simple_new", pulse.simpleNew, error) &&
         Find(library, "pa_simple_write", pulse.simpleWrite, error) &&
         Find(library, "pa_simple_free", pulse.simpleFree, error) &&
         Find(library, "pa_strerror", pulse.strerror, error);
}

bool FindAll(void* library, OpenmptCalls& openmpt, std::string& error) {
  return Find(library, "openmpt_log_func_silent", openmpt.logSilent, error) &&
         Find(library, "openmpt_module_create_from_memory2", openmpt.createModule, error) &&
         Find(library, "openmpt_module_destroy", openmpt.destroyModule, error) &&
         Find(library, "openmpt_module_read_interleaved_stereo", openmpt.readStereo, error) &&
         Find(library, "openmpt_module_set_repeat_count", openmpt.setRepeatCount, error) &&
         Find(library, "openmpt_module_set_position_order_row", openmpt.setPosition, error);
}

bool FindAll(void* library, AlsaCalls& alsa, std::string& error) {
  return Find(library, "snd_lib_error_set_handler", alsa.setErrorHandler, error) &&
         Find(library, "snd_pcm_open", alsa.pcmOpen, error) &&
         Find(library, "snd_pcm_set_params", alsa.pcmSetParams, error) &&
         Find(library, "snd_pcm_writei", alsa.pcmWritei, error) &&
         Find(library, "snd_pcm_recover", alsa.pcmRecover, error) &&
         Find(library, "snd_pcm_close", alsa.pcmClose, error) &&
         Find(library, "snd_strerror", alsa.strerror, error);
}

// Fills `calls` from the library `file`; leaves them null and sets `error` when it cannot.
template <typename Calls>
void OpenLibrary(const char* file, Calls& calls, std::string& error) {
  // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
  void* library = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    error = ::dlerror();
    return;
  }
  // The handle is let go without dlclose, which keeps the code behind the pointers mapped.
  if (FindAll(library, calls, error)) return;
  // Calls found before the missing one would point into unloaded code after dlclose, so they are
  // cleared first.
  calls = {};
  ::dlclose(library);
}

}  // namespace

void OpenOutputLibraries(SoundCalls& calls, const char* pulseFile, const char* alsaFile) {
  // The two are independent: ALSA is opened whether or not PulseAudio was found.
  OpenLibrary(pulseFile, calls.pulse, calls.pulseError);
  OpenLibrary(alsaFile, calls.alsa, calls.alsaError);
}

void OpenOpenmptLibrary(SoundCalls& calls, const char* openmptFile) {
  OpenLibrary(openmptFile, calls.openmpt, calls.openmptError);
}

}  // namespace midas
