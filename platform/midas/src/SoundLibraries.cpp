/*
 * Turns shared libraries into tables of function pointers. OpenLibrary loads one file, and the
 * type of its table picks the FindAll overload that looks up the names. A table ends up either
 * complete or all null with a reason in its error string.
 */
#include "SoundLibraries.h"

#include <dlfcn.h>

namespace midas {
namespace {

// Sets `call` to the library's function `name`; false (and `error` set) when it has none.
template <typename Function>
bool Find(void* library, const char* name, Function& call, std::string& error) {
  // Nothing checks the cast: the type comes from the table's field, so name and field must belong
  // to the same function.
  call = reinterpret_cast<Function>(::dlsym(library, name));
  if (call == nullptr) error = ::dlerror();
  return call != nullptr;
}

bool FindAll(void* library, SdlCalls& sdl, std::string& error) {
  // The && chain stops at the first missing function, so the error tells of that one.
  return Find(library, "SDL_AudioInit", sdl.audioInit, error) &&
         Find(library, "SDL_AudioQuit", sdl.audioQuit, error) &&
         Find(library, "SDL_GetError", sdl.getError, error) &&
         Find(library, "SDL_OpenAudioDevice", sdl.openAudioDevice, error) &&
         Find(library, "SDL_CloseAudioDevice", sdl.closeAudioDevice, error) &&
         Find(library, "SDL_PauseAudioDevice", sdl.pauseAudioDevice, error) &&
         Find(library, "SDL_LockAudioDevice", sdl.lockAudioDevice, error) &&
         Find(library, "SDL_UnlockAudioDevice", sdl.unlockAudioDevice, error);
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
  return Find(library, "snd_lib_error_set_handler", alsa.setErrorHandler, error);
}

// Fills `calls` from the library `file`; leaves them null and sets `error` when it cannot.
template <typename Calls>
void OpenLibrary(const char* file, Calls& calls, std::string& error) {
  void* library = ::dlopen(file, RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) {
    error = ::dlerror();
    return;
  }
  // On success the handle is dropped without dlclose, which keeps the library loaded and the
  // pointers valid.
  if (FindAll(library, calls, error)) return;
  // Functions found before the missing one are already in the table; they are cleared because
  // dlclose may unmap the code they point to.
  calls = {};
  ::dlclose(library);
}

}  // namespace

// The two results are independent: without ALSA the SDL table is still filled.
void OpenSdlLibraries(SoundCalls& calls, const char* sdlFile, const char* alsaFile) {
  OpenLibrary(sdlFile, calls.sdl, calls.sdlError);
  OpenLibrary(alsaFile, calls.alsa, calls.alsaError);
}

void OpenOpenmptLibrary(SoundCalls& calls, const char* openmptFile) {
  OpenLibrary(openmptFile, calls.openmpt, calls.openmptError);
}

}  // namespace midas
