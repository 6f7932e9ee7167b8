// The sound output: a render thread that hands the mixer's blocks to the system's sound
// server or ALSA. Where the machine has no sound output and the user named no driver in
// SDL_AUDIODRIVER, the thread keeps a sound card's time and throws the sound away.
#pragma once

#include <memory>
#include <mutex>
#include <thread>

#include "Mixer.h"
#include "OutputDevices.h"
#include "RenderThread.h"
#include "SoundLibraries.h"

namespace midas {

// Sends ALSA's own messages nowhere: called before ALSA first opens a device.
void SilenceAlsaMessages(const AlsaCalls& alsa);

class AudioOutput {
 public:
  // Opens the output, paused, rendering `mixer`. A driver named in SDL_AUDIODRIVER opens now,
  // and false says that it cannot play. With none named the output cannot fail (without one
  // the music plays silently): Open returns true at once and the output opens on a thread of
  // its own, since connecting to the sound server takes tens of milliseconds. Until it is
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
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    std::unique_lock<std::mutex> switching_;
    std::unique_lock<std::mutex> rendering_;
  };

 private:
  // Opens the named driver, else (with none named) the system's output or the silent one,
  // and starts the render thread on it; false when the named driver cannot play.
  bool OpenOutput(Mixer& mixer, const char* driver);
  // Applies `playing_` to the render thread, if there is one yet; holds `switching_`.
  void ApplyPlaying();

  bool opened_ = false;
  std::thread opening_;
  // Guards the members below while `opening_` runs: it switches the output over under it.
  std::mutex switching_;
  bool playing_ = false;
  // The device outlives the thread that writes to it.
  std::unique_ptr<OutputDevice> device_;
  std::unique_ptr<RenderThread> thread_;
};

}  // namespace midas
