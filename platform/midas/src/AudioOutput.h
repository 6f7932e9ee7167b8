// The sound output: an SDL2 audio device whose thread renders the mixer. Falls back to SDL's
// silent "dummy" driver, which keeps time, when the machine has no sound output and the user
// named no driver in SDL_AUDIODRIVER.
#pragma once

#include <SDL2/SDL_audio.h>

#include "Mixer.h"

namespace midas {

class AudioOutput {
 public:
  // Opens the output, paused, rendering `mixer`; false when no driver can start.
  bool Open(Mixer& mixer);
  void Close();
  bool IsOpen() const { return device_ != 0; }
  void Resume();
  void Pause();

  // Holds the audio thread off for as long as it lives.
  class Lock {
   public:
    explicit Lock(const AudioOutput& output) : device_(output.device_) {
      if (device_ != 0) SDL_LockAudioDevice(device_);
    }
    ~Lock() {
      if (device_ != 0) SDL_UnlockAudioDevice(device_);
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SDL_AudioDeviceID device_;
  };

 private:
  bool OpenWith(const char* driver, Mixer& mixer);

  SDL_AudioDeviceID device_ = 0;
};

}  // namespace midas
