#include "AudioOutput.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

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

// A device on SDL's started driver, paused, at a rate that `obtained` gives; 0 when none opens.
SDL_AudioDeviceID OpenDevice(const SdlCalls& sdl, Mixer& mixer, SDL_AudioSpec& obtained) {
  SDL_AudioSpec wanted{};
  wanted.freq = kSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kBlockFrames;
  wanted.callback = RenderCallback;
  wanted.userdata = &mixer;
  // Format and channels stay as asked (SDL converts); a device's own rate is rendered as is.
  return sdl.openAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
}

}  // namespace

void SilenceAlsaMessages(const AlsaCalls& alsa) {
  // Without ALSA there are no messages of it to silence: SDL cannot use it either.
  if (alsa.setErrorHandler != nullptr) alsa.setErrorHandler(&DiscardAlsaMessage);
}

bool AudioOutput::Open(Mixer& mixer) {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  if (named != nullptr && *named != '\0') {
    opened_ = OpenOutput(mixer, true);
    return opened_;
  }
  opened_ = true;
  try {
    opening_ = std::thread([this, &mixer] { OpenOutput(mixer, false); });
  } catch (const std::system_error&) {
    // No thread to be had: the output opens here instead.
    OpenOutput(mixer, false);
  }
  return true;
}

bool AudioOutput::OpenOutput(Mixer& mixer, bool driverNamed) {
  const SoundCalls& sound = SoundWithSdl();
  SilenceAlsaMessages(sound.alsa);
  // SDL picks the driver: the one SDL_AUDIODRIVER names, else the first that starts. Without
  // SDL there is no sound output at all.
  const bool started = sound.HasSdl() && sound.sdl.audioInit(nullptr) == 0;
  SDL_AudioSpec obtained{};
  const SDL_AudioDeviceID device = started ? OpenDevice(sound.sdl, mixer, obtained) : 0;
  if (device == 0 && driverNamed) {
    if (started) sound.sdl.audioQuit();
    return false;
  }
  if (device == 0) {
    std::fprintf(stderr, "No sound output (%s): the music plays silently.\n",
                 sound.HasSdl() ? sound.sdl.getError() : sound.sdlError.c_str());
  }
  const std::lock_guard lock(switching_);
  // No sound output leaves SDL's driver as it is until Close: shutting it down can wait a
  // tenth of a second for its device-watching thread, and start-up is no time for that.
  sdlAudio_ = started;
  // Nothing renders yet: the device is paused, and the silent output starts paused.
  if (device != 0) {
    mixer.Prepare(obtained.freq, obtained.samples);
    device_ = device;
  } else {
    mixer.Prepare(kSampleRate, kBlockFrames);
    silent_ = std::make_unique<SilentOutput>(
        [&mixer](std::int16_t* stereo, std::size_t frames) { mixer.Render(stereo, frames); },
        kSampleRate, kBlockFrames);
  }
  ApplyPlaying();
  return true;
}

void AudioOutput::AwaitOpen() {
  if (opening_.joinable()) opening_.join();
}

void AudioOutput::Close() {
  AwaitOpen();
  const SdlCalls& sdl = Sound().sdl;
  if (device_ != 0) sdl.closeAudioDevice(device_);
  device_ = 0;
  silent_.reset();
  if (sdlAudio_) sdl.audioQuit();
  sdlAudio_ = false;
  playing_ = false;
  opened_ = false;
}

void AudioOutput::Resume() {
  const std::lock_guard lock(switching_);
  playing_ = true;
  ApplyPlaying();
}

void AudioOutput::Pause() {
  const std::lock_guard lock(switching_);
  playing_ = false;
  ApplyPlaying();
}

void AudioOutput::ApplyPlaying() {
  if (device_ != 0) Sound().sdl.pauseAudioDevice(device_, playing_ ? 0 : 1);
  if (silent_ && playing_) silent_->Resume();
  if (silent_ && !playing_) silent_->Pause();
}

AudioOutput::Lock::Lock(AudioOutput& output)
    : switching_(output.switching_), device_(output.device_) {
  if (device_ != 0) Sound().sdl.lockAudioDevice(device_);
  if (output.silent_) silent_ = std::unique_lock(output.silent_->RenderLock());
}

AudioOutput::Lock::~Lock() {
  if (device_ != 0) Sound().sdl.unlockAudioDevice(device_);
}

}  // namespace midas
