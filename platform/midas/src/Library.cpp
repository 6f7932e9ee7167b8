// The eleven calls of midas11.h: the library's state, its handles and its last error.
#include <cstdlib>
#include <map>
#include <memory>

#include "AudioOutput.h"
#include "Mixer.h"
#include "Module.h"
#include "midas11.h"

namespace {

struct LoadedModule {
  midas::ModulePlayer player;
  MIDASplayHandle playing = 0;
};

struct Library {
  bool started = false;
  bool backgroundPlay = false;
  std::int32_t lastError = MIDAS_OK;
  std::uint32_t lastHandle = 0;
  midas::Mixer mixer;
  midas::AudioOutput output;
  std::map<MIDASmodule, LoadedModule> modules;
  std::map<MIDASplayHandle, MIDASmodule> plays;
};

// Never destroyed: a program that ends without MIDASclose must not have its audio thread
// rendering modules that exit-time destructors free.
Library& State() {
  static Library& library = *new Library;
  return library;
}

// Records `code` as the last error; returns the failure value of the caller's result type.
std::uint32_t Fail(std::int32_t code) {
  State().lastError = code;
  return 0;
}

// Handles are never 0 and never one still in use, also once the counter wraps.
std::uint32_t NewHandle() {
  Library& lib = State();
  do {
    ++lib.lastHandle;
  } while (lib.lastHandle == 0 || lib.modules.contains(lib.lastHandle) ||
           lib.plays.contains(lib.lastHandle));
  return lib.lastHandle;
}

}  // namespace

extern "C" {

MIDASbool MIDASstartup(void) {
  State().started = true;
  return 1;
}

MIDASbool MIDASinit(void) {
  Library& lib = State();
  if (!lib.started) return Fail(MIDAS_ERR_NOT_STARTED);
  if (lib.output.IsOpen()) return Fail(MIDAS_ERR_ALREADY_INITIALISED);
  if (!lib.output.Open(lib.mixer)) return Fail(MIDAS_ERR_SOUND_OUTPUT);
  // An output still opening when the program ends without MIDASclose would run on in
  // libraries being torn down.
  [[maybe_unused]] static const bool awaitedAtExit =
      (std::atexit([] { State().output.AwaitOpen(); }), true);
  return 1;
}

MIDASbool MIDASstartBackgroundPlay(uint32_t /*pollRate*/) {
  Library& lib = State();
  if (!lib.output.IsOpen()) return Fail(MIDAS_ERR_NOT_INITIALISED);
  lib.output.Resume();
  lib.backgroundPlay = true;
  return 1;
}

MIDASmodule MIDASloadModule(const char* fileName) {
  Library& lib = State();
  if (!lib.output.IsOpen()) return Fail(MIDAS_ERR_NOT_INITIALISED);
  if (fileName == nullptr) return Fail(MIDAS_ERR_INVALID_ARGUMENT);
  LoadedModule module;
  const std::int32_t result = midas::LoadModule(fileName, module.player);
  if (result != MIDAS_OK) return Fail(result);
  const MIDASmodule handle = NewHandle();
  lib.modules.emplace(handle, std::move(module));
  return handle;
}

MIDASplayHandle MIDASplayModule(MIDASmodule module, MIDASbool loopSong) {
  Library& lib = State();
  if (!lib.output.IsOpen()) return Fail(MIDAS_ERR_NOT_INITIALISED);
  const auto found = lib.modules.find(module);
  if (found == lib.modules.end()) return Fail(MIDAS_ERR_INVALID_MODULE);
  if (found->second.playing != 0) return Fail(MIDAS_ERR_ALREADY_PLAYING);
  const MIDASplayHandle handle = NewHandle();
  {
    const midas::AudioOutput::Lock lock(lib.output);
    lib.mixer.Play(found->second.player.get(), loopSong != 0);
  }
  found->second.playing = handle;
  lib.plays.emplace(handle, module);
  return handle;
}

MIDASbool MIDASstopModule(MIDASplayHandle playHandle) {
  if (playHandle == 0) return 1;
  Library& lib = State();
  const auto found = lib.plays.find(playHandle);
  if (found == lib.plays.end()) return Fail(MIDAS_ERR_INVALID_PLAY_HANDLE);
  LoadedModule& module = lib.modules.at(found->second);
  {
    const midas::AudioOutput::Lock lock(lib.output);
    lib.mixer.Stop(module.player.get());
  }
  module.playing = 0;
  lib.plays.erase(found);
  return 1;
}

MIDASbool MIDASfreeModule(MIDASmodule module) {
  if (module == 0) return 1;
  Library& lib = State();
  const auto found = lib.modules.find(module);
  if (found == lib.modules.end()) return Fail(MIDAS_ERR_INVALID_MODULE);
  if (found->second.playing != 0) return Fail(MIDAS_ERR_MODULE_PLAYING);
  lib.modules.erase(found);
  return 1;
}

MIDASbool MIDASstopBackgroundPlay(void) {
  Library& lib = State();
  if (lib.backgroundPlay) lib.output.Pause();
  lib.backgroundPlay = false;
  return 1;
}

MIDASbool MIDASclose(void) {
  Library& lib = State();
  if (!lib.output.IsOpen()) return 1;
  {
    const midas::AudioOutput::Lock lock(lib.output);
    lib.mixer.StopAll();
  }
  lib.output.Close();
  lib.backgroundPlay = false;
  lib.plays.clear();
  lib.modules.clear();
  return 1;
}

int32_t MIDASgetLastError(void) { return State().lastError; }

}  // extern "C"
