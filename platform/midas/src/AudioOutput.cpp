#include "AudioOutput.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "StartUpWarmUp.h"

namespace midas {
namespace {

// Background music needs no low latency, and larger blocks (about 46 ms at 44.1 kHz) cost
// the render thread fewer wake-ups.
constexpr OutputFormat kFormat{44100, 2048};

// ALSA prints every failed step of its configuration on stderr (eight lines on a machine
// without a sound card). Its messages go here instead; what the user needs to know is said
// once, by OpenOutput.
void DiscardAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaMessages(const AlsaCalls& alsa) {
  // Without ALSA there are no messages of it to silence.
  if (alsa.setErrorHandler != nullptr) alsa.setErrorHandler(&DiscardAlsaMessage);
}

bool AudioOutput::Open(Mixer& mixer) {
  const char* named = std::getenv("SDL_AUDIODRIVER");
  if (named != nullptr && *named != '\0') {
    opened_ = OpenOutput(mixer, named);
    return opened_;
  }
  opened_ = true;
  try {
    opening_ = std::thread([this, &mixer] { OpenOutput(mixer, nullptr); });
  } catch (const std::system_error&) {
    // No thread to be had: the output opens here instead.
    OpenOutput(mixer, nullptr);
  }
  return true;
}

bool AudioOutput::OpenOutput(Mixer& mixer, const char* driver) {
  const SoundCalls& sound = SoundWithOutputs();
  SilenceAlsaMessages(sound.alsa);
  std::string why;
  std::optional<OpenedOutput> output = driver != nullptr
                                           ? OpenNamedOutput(sound, driver, kFormat, why)
                                           : OpenSystemOutput(sound, kFormat, why);
  if (!output && driver != nullptr) return false;
  if (!output) {
    std::fprintf(stderr, "No sound output (%s): the music plays silently.\n", why.c_str());
    output = OpenedOutput{nullptr, BlockTime(kFormat.sampleRate, kFormat.blockFrames)};
  }
  const std::lock_guard lock(switching_);
  mixer.Prepare(kFormat.sampleRate, kFormat.blockFrames);
  device_ = std::move(output->device);
  RenderThread::Write write;
  if (device_) {
    write = [device = device_.get()](const std::int16_t* stereo, std::size_t frames) {
      device->Write(stereo, frames);
    };
  }
  // Nothing renders yet: the thread starts paused.
  thread_ = std::make_unique<RenderThread>(
      [&mixer](std::int16_t* stereo, std::size_t frames) { mixer.Render(stereo, frames); },
      kFormat.blockFrames, output->pace, std::move(write));
  ApplyPlaying();
  return true;
}

void AudioOutput::AwaitOpen() {
  if (opening_.joinable()) opening_.join();
}

void AudioOutput::Close() {
  AwaitOpen();
  thread_.reset();
  device_.reset();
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
  if (thread_ && playing_) thread_->Resume();
  if (thread_ && !playing_) thread_->Pause();
}

AudioOutput::Lock::Lock(AudioOutput& output) : switching_(output.switching_) {
  if (output.thread_) rendering_ = std::unique_lock(output.thread_->RenderLock());
}

}  // namespace midas
