// The sound output: an SDL2 audio device whose thread renders the mixer. Where the machine
// has no sound output and the user named no driver in SDL_AUDIODRIVER, a silent output that
// keeps time renders it instead.
#pragma once

#include <SDL2/SDL_audio.h>

#include <memory>
#include <mutex>

#include "Mixer.h"
#include "SilentOutput.h"
#include "SoundLibraries.h"

namespace midas {

// Sends ALSA's own messages nowhere: called before SDL first opens its ALSA driver.
void SilenceAlsaMessages(const AlsaCalls& alsa);

class AudioOutput {
 public:
  // Opens the output, paused, rendering `mixer`; false when a driver named in
  // SDL_AUDIODRIVER cannot play.
  bool Open(Mixer& mixer);
  void Close();
  bool IsOpen() const { return device_ != 0 || silent_ != nullptr; }
  void Resume();
  void Pause();

  // Holds the output's rendering off for as long as it lives.
  class Lock {
   public:
    explicit Lock(AudioOutput& output);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    SDL_AudioDeviceID device_;
    std::unique_lock<std::mutex> silent_;
  };

 private:
  bool OpenDevice(Mixer& mixer);

  bool sdlAudio_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::unique_ptr<SilentOutput> silent_;
};

}  // namespace midas
