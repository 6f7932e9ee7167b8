// SDL2 and libopenmpt (and ALSA, for its messages), opened at run time: linked at build time, the
// thirty-odd libraries they bring would be loaded before the program's main, and the music is their
// only user. The start-up warm-up opens them on its own thread; the headers give the calls' types.
#pragma once

#include <SDL2/SDL.h>
#include <alsa/asoundlib.h>
#include <libopenmpt/libopenmpt.h>

#include <string>

namespace midas {

// The calls that the library makes, one table per library.
struct SdlCalls {
  decltype(&SDL_AudioInit) audioInit = nullptr;
  decltype(&SDL_AudioQuit) audioQuit = nullptr;
  decltype(&SDL_GetError) getError = nullptr;
  decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
  decltype(&SDL_LockAudioDevice) lockAudioDevice = nullptr;
  decltype(&SDL_UnlockAudioDevice) unlockAudioDevice = nullptr;
};

struct OpenmptCalls {
  decltype(&openmpt_log_func_silent) logSilent = nullptr;
  decltype(&openmpt_module_create_from_memory2) createModule = nullptr;
  decltype(&openmpt_module_destroy) destroyModule = nullptr;
  decltype(&openmpt_module_read_interleaved_stereo) readStereo = nullptr;
  decltype(&openmpt_module_set_repeat_count) setRepeatCount = nullptr;
  decltype(&openmpt_module_set_position_order_row) setPosition = nullptr;
};

// ALSA only for its error handler: SDL's ALSA driver loads the same library.
struct AlsaCalls {
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
};

// A library's table is all null when the library could not be opened or lacks one of the
// calls; its error then says why (the loader's text), and is empty otherwise.
struct SoundCalls {
  SdlCalls sdl;
  std::string sdlError;
  OpenmptCalls openmpt;
  std::string openmptError;
  AlsaCalls alsa;
  std::string alsaError;

  bool HasSdl() const { return sdlError.empty(); }
  bool HasOpenmpt() const { return openmptError.empty(); }
  bool HasAlsa() const { return alsaError.empty(); }
};

inline constexpr const char* kSdlFile = "libSDL2-2.0.so.0";
inline constexpr const char* kOpenmptFile = "libopenmpt.so.0";
inline constexpr const char* kAlsaFile = "libasound.so.2";

// Open the libraries by file name (searched as dlopen searches) and look up every call: SDL
// with ALSA, or libopenmpt. Each fills only its own tables and errors in `calls`, so that two
// threads may fill one SoundCalls at once. A library that cannot be opened, or lacks a call,
// is closed again: its calls stay null and its error says why. Libraries that open stay
// loaded for the life of the process.
void OpenSdlLibraries(SoundCalls& calls, const char* sdlFile = kSdlFile,
                      const char* alsaFile = kAlsaFile);
void OpenOpenmptLibrary(SoundCalls& calls, const char* openmptFile = kOpenmptFile);

}  // namespace midas
