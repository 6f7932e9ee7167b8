// The slow parts of the music's first start that the window's first paint does not wait for,
// begun on a thread of their own as soon as the library is loaded, so that they overlap the
// program's own start-up: opening libopenmpt with its libraries, and the tables that it builds
// at its first module (a few tens of milliseconds of sines and cosines, once per process).
// MIDASloadModule waits for them; the user sees the same order. The sound outputs' libraries
// are opened by the sound output, when it opens.
#pragma once

#include "SoundLibraries.h"

namespace midas {

// The process's libopenmpt calls, which the warm-up opens first; waits until it has. Its
// sound output calls are those that SoundWithOutputs opened, if any.
const SoundCalls& Sound();

// The same with the sound outputs' libraries opened too: the first call opens them on the
// calling thread, a call meanwhile waits for it.
const SoundCalls& SoundWithOutputs();

// Returns once libopenmpt's one-time set-up is done (at once after the first call).
void AwaitWarmModulePlayer();

}  // namespace midas
