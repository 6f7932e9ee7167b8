// The sound output: an SDL2 audio device whose thread renders the mixer. Where the machine
// has no sound output and the user named no driver in SDL_AUDIODRIVER, a silent output that
// keeps time renders it instead.
#pragma once

#include <SDL2/SDL_audio.h>

#include <memory>
#include <mutex>
#include <thread>

#include "Mixer.h"
#include "SilentOutput.h"
#include "SoundLibraries.h"

namespace midas {

// Sends ALSA's own messages nowhere: called before SDL first opens its ALSA driver.
void SilenceAlsaMessages(const AlsaCalls& alsa);

class AudioOutput {
 public:
  // Opens the output, paused, rendering `mixer`. A driver named in SDL_AUDIODRIVER opens now,
  // and false says that it cannot play. With none named the output cannot fail (without one
  // the music plays silently): Open returns true at once and the output opens on a thread of
  // its own, since SDL's libraries and driver take tens of milliseconds to start. Until it is
  // open nothing renders the mixer; every call below may be made meanwhile.
  bool Open(Mixer& mixer);
  // Waits for the output to finish opening, then closes it.
  void Close();
  // From Open's success until Close, also while the output is still opening.
  bool IsOpen() const { return opened_; }
  // Paused or not as last asked, also when asked before the output opened.
  void Resume();
  void Pause();
  // Returns once the output is open, or at once when it is not opening.
  void AwaitOpen();

  // Holds the output's rendering off for as long as it lives, and also its switch from
  // opening to open.
  class Lock {
   public:
    explicit Lock(AudioOutput& output);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::unique_lock<std::mutex> switching_;
    SDL_AudioDeviceID device_;
    std::unique_lock<std::mutex> silent_;
  };

 private:
  // Starts SDL's driver and a device on it, else (with no driver named) the silent output,
  // and switches the mixer over to it; false when the named driver cannot play.
  bool OpenOutput(Mixer& mixer, bool driverNamed);
  // Applies `playing_` to whichever output is open; holds `switching_`.
  void ApplyPlaying();

  bool opened_ = false;
  std::thread opening_;
  // Guards the members below while `opening_` runs: it switches the output over under it.
  std::mutex switching_;
  bool playing_ = false;
  bool sdlAudio_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SilentOutput> silent_;
};

}  // namespace midas
