#include "AudioOutput.h"

#include <SDL2/SDL.h>

#include <cstdlib>

namespace midas {
namespace {

constexpr int kSampleRate = 44100;
// About 46 ms at 44.1 kHz: background music needs no low latency, and larger blocks cost
// the audio thread fewer wake-ups.
constexpr Uint16 kBlockFrames = 2048;

void RenderCallback(void* mixer, Uint8* stream, int bytes) {
  static_cast<Mixer*>(mixer)->Render(reinterpret_cast<std::int16_t*>(stream),
                                     static_cast<std::size_t>(bytes) / (2 * sizeof(std::int16_t)));
}

}  // namespace

bool AudioOutput::OpenWith(const char* driver, Mixer& mixer) {
  if (SDL_AudioInit(driver) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kBlockFrames;
  wanted.callback = RenderCallback;
  wanted.userdata = &mixer;
  SDL_AudioSpec obtained{};
  // Format and channels stay as asked (SDL converts); a device's own rate is rendered as is.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_AudioQuit();
    return false;
  }
  SDL_LockAudioDevice(device_);
  mixer.Prepare(obtained.freq, obtained.samples);
  SDL_UnlockAudioDevice(device_);
  return true;
}

bool AudioOutput::Open(Mixer& mixer) {
  if (OpenWith(nullptr, mixer)) return true;
  const char* named = std::getenv("SDL_AUDIODRIVER");
  if (named != nullptr && *named != '\0') return false;
  return OpenWith("dummy", mixer);
}

void AudioOutput::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  SDL_AudioQuit();
  device_ = 0;
}

void AudioOutput::Resume() { SDL_PauseAudioDevice(device_, 0); }

void AudioOutput::Pause() { SDL_PauseAudioDevice(device_, 1); }

}  // namespace midas
