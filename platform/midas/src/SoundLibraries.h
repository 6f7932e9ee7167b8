// The sound server's client (PulseAudio's simple API, which PipeWire serves too), ALSA and
// libopenmpt, opened at run time: linked at build time, they and the libraries they bring
// would be loaded before the program's main, the music is their only user, and a machine
// without a sound server must still start the program (the music then plays silently). The
// start-up warm-up opens libopenmpt on its own thread; the headers give the calls' types.
#pragma once

#include <alsa/asoundlib.h>
#include <libopenmpt/libopenmpt.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <string>

namespace midas {

// The calls that the library makes, one table per library.
struct PulseCalls {
  decltype(&pa_simple_new) simpleNew = nullptr;
  decltype(&pa_simple_write) simpleWrite = nullptr;
  decltype(&pa_simple_free) simpleFree = nullptr;
  decltype(&pa_strerror) strerror = nullptr;
};

struct AlsaCalls {
  decltype(&snd_lib_error_set_handler) setErrorHandler = nullptr;
  decltype(&snd_pcm_open) pcmOpen = nullptr;
  decltype(&snd_pcm_set_params) pcmSetParams = nullptr;
  decltype(&snd_pcm_writei) pcmWritei = nullptr;
  decltype(&snd_pcm_recover) pcmRecover = nullptr;
  decltype(&snd_pcm_close) pcmClose = nullptr;
  decltype(&snd_strerror) strerror = nullptr;
};

struct OpenmptCalls {
  decltype(&openmpt_log_func_silent) logSilent = nullptr;
  decltype(&openmpt_module_create_from_memory2) createModule = nullptr;
  decltype(&openmpt_module_destroy) destroyModule = nullptr;
  decltype(&openmpt_module_read_interleaved_stereo) readStereo = nullptr;
  decltype(&openmpt_module_set_repeat_count) setRepeatCount = nullptr;
  decltype(&openmpt_module_set_position_order_row) setPosition = nullptr;
};

// A library's table is all null when the library could not be opened or lacks one of the
// calls; its error then says why (the loader's text), and is empty otherwise.
struct SoundCalls {
  PulseCalls pulse;
  std::string pulseError;
  AlsaCalls alsa;
  std::string alsaError;
  OpenmptCalls openmpt;
  std::string openmptError;

  bool HasPulse() const { return pulseError.empty(); }
  bool HasAlsa() const { return alsaError.empty(); }
  bool HasOpenmpt() const { return openmptError.empty(); }
};

inline constexpr const char* kPulseFile = "libpulse-simple.so.0";
inline constexpr const char* kAlsaFile = "libasound.so.2";
inline constexpr const char* kOpenmptFile = "libopenmpt.so.0";

// Open the libraries by file name (searched as dlopen searches) and look up every call: the
// two sound outputs' libraries, or libopenmpt. Each fills only its own tables and errors in
// `calls`, so that two threads may fill one SoundCalls at once. A library that cannot be
// opened, or lacks a call, is closed again: its calls stay null and its error says why.
// Libraries that open stay loaded for the life of the process.
void OpenOutputLibraries(SoundCalls& calls, const char* pulseFile = kPulseFile,
                         const char* alsaFile = kAlsaFile);
void OpenOpenmptLibrary(SoundCalls& calls, const char* openmptFile = kOpenmptFile);

}  // namespace midas
