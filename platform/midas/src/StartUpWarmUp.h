// The slow parts of the music's first start, begun on threads of their own as soon as the
// library is loaded, so that they overlap the program's own start-up: opening SDL2 and
// libopenmpt with their libraries, choosing and starting SDL's audio driver (which probes the
// sound cards), and the tables that libopenmpt builds at its first module (a few tens of
// milliseconds of sines and cosines, once per process). MIDASinit and MIDASloadModule wait
// for the part they need; the user sees the same order.
#pragma once

#include "SoundLibraries.h"

namespace midas {

// The process's SDL and libopenmpt calls, which the warm-up opens first; waits until it has.
const SoundCalls& Sound();

// Takes the SDL audio driver that the warm-up started, waiting for it: true when it started
// one under the SDL_AUDIODRIVER that is set now and no caller took it before; the caller then
// owns it (SDL_AudioQuit ends it). Otherwise the warm-up's driver, if any, is shut down and
// the result is false: the caller starts its own.
bool TakeWarmAudioDriver();

// Returns once libopenmpt's one-time set-up is done (at once after the first call).
void AwaitWarmModulePlayer();

}  // namespace midas
