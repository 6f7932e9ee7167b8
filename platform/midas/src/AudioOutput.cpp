#include "AudioOutput.h"

#include <cstdio>
#include <cstdlib>

#include "StartUpWarmUp.h"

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

// ALSA, which SDL loads for its ALSA driver, prints every failed step of its configuration
// on stderr (eight lines on a machine without a sound card). Its messages go here instead;
// what the user needs to know is said once, by Open.
void DiscardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages(const AlsaCalls& alsa) {
  // Without ALSA there are no messages of it to silence: SDL cannot use it either.
  if (alsa.setErrorHandler != nullptr) alsa.setErrorHandler(&DiscardAlsaMessage);
}

bool AudioOutput::OpenDevice(Mixer& mixer) {
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kBlockFrames;
  wanted.callback = RenderCallback;
  wanted.userdata = &mixer;
  SDL_AudioSpec obtained{};
  // Format and channels stay as asked (SDL converts); a device's own rate is rendered as is.
  const SdlCalls& sdl = Sound().sdl;
  device_ = sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) return false;
  sdl.lockAudioDevice(device_);
  mixer.Prepare(obtained.freq, obtained.samples);
  sdl.unlockAudioDevice(device_);
  return true;
}

bool AudioOutput::Open(Mixer& mixer) {
  const SoundCalls& sound = Sound();
  SilenceAlsaMessages(sound.alsa);
  // SDL picks the driver: the one SDL_AUDIODRIVER names, else the first that starts. The
  // library's warm-up has begun that already. Without SDL there is no sound output at all.
  sdlAudio_ = TakeWarmAudioDriver() || (sound.HasSdl() && sound.sdl.audioInit(nullptr) == 0);
  if (sdlAudio_ && OpenDevice(mixer)) return true;
  const char* named = std::getenv("SDL_AUDIODRIVER");
  if (named != nullptr && *named != '\0') {
    Close();
    return false;
  }
  std::fprintf(stderr, "No sound output (%s): the music plays silently.\n",
               sound.HasSdl() ? sound.sdl.getError() : sound.sdlError.c_str());
  // No sound output. SDL's driver is left as it is until Close: shutting it down can wait a
  // tenth of a second for its device-watching thread, and start-up is no time for that.
  mixer.Prepare(kSampleRate, kBlockFrames);
  silent_ = std::make_unique<SilentOutput>(
      [&mixer](std::int16_t* stereo, std::size_t frames) { mixer.Render(stereo, frames); },
      kSampleRate, kBlockFrames);
  return true;
}

void AudioOutput::Close() {
  const SdlCalls& sdl = Sound().sdl;
  if (device_ != 0) sdl.closeAudioDevice(device_);
  device_ = 0;
  silent_.reset();
  if (sdlAudio_) sdl.audioQuit();
  sdlAudio_ = false;
}

void AudioOutput::Resume() {
  if (device_ != 0) Sound().sdl.pauseAudioDevice(device_, 0);
  if (silent_) silent_->Resume();
}

void AudioOutput::Pause() {
  if (device_ != 0) Sound().sdl.pauseAudioDevice(device_, 1);
  if (silent_) silent_->Pause();
}

AudioOutput::Lock::Lock(AudioOutput& output) : device_(output.device_) {
  if (device_ != 0) Sound().sdl.lockAudioDevice(device_);
  if (output.silent_) silent_ = std::unique_lock(output.silent_->RenderLock());
}

AudioOutput::Lock::~Lock() {
  if (device_ != 0) Sound().sdl.unlockAudioDevice(device_);
}

}  // namespace midas
