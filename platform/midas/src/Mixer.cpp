/*
 * Mixes the playing modules by letting the first write straight into the output and adding the
 * others through a scratch buffer. Play and Stop change the voice list that Render walks, and
 * Prepare must size the buffer first.
 */
#include "Mixer.h"

#include <algorithm>
#include <cstring>

#include "StartUpWarmUp.h"

namespace midas {
namespace {

constexpr std::size_t kChannels = 2;

std::int16_t SaturatingAdd(std::int16_t a, std::int16_t b) {
  // The sum is an int, so 30000 + 10000 reaches the clamp as 40000 and gives 32767 instead of
  // wrapping.
  return static_cast<std::int16_t>(std::clamp(a + b, -32768, 32767));
}

}  // namespace

void Mixer::Prepare(int sampleRate, std::size_t maxFrames) {
  sampleRate_ = sampleRate;
  scratch_.assign(maxFrames * kChannels, 0);
}

void Mixer::Play(openmpt_module* module, bool loop) {
  const OpenmptCalls& openmpt = Sound().openmpt;
  openmpt.setRepeatCount(module, loop ? -1 : 0);
  openmpt.setPosition(module, 0, 0);
  voices_.push_back({module, false});
}

void Mixer::Stop(openmpt_module* module) {
  std::erase_if(voices_, [module](const Voice& voice) { return voice.module == module; });
}

void Mixer::StopAll() { voices_.clear(); }

std::size_t Mixer::RenderVoice(Voice& voice, std::int16_t* out, std::size_t frames) {
  if (voice.ended) return 0;
  const std::size_t rendered = Sound().openmpt.readStereo(voice.module, sampleRate_, frames, out);
  // A short read means the module is over; the voice stays listed but silent until Stop.
  if (rendered < frames) voice.ended = true;
  return rendered;
}

void Mixer::Render(std::int16_t* out, std::size_t frames) {
  std::size_t filled = voices_.empty() ? 0 : RenderVoice(voices_.front(), out, frames);
  std::fill(out + filled * kChannels, out + frames * kChannels, std::int16_t{0});
  const std::size_t chunk = scratch_.size() / kChannels;
  for (std::size_t v = 1; v < voices_.size(); ++v) {
    // With 2048 scratch frames, a request for 5000 takes passes of 2048, 2048 and 904.
    for (std::size_t done = 0; done < frames && !voices_[v].ended; done += chunk) {
      const std::size_t rendered =
          RenderVoice(voices_[v], scratch_.data(), std::min(chunk, frames - done));
      std::int16_t* const at = out + done * kChannels;
      std::transform(at, at + rendered * kChannels, scratch_.begin(), at, SaturatingAdd);
    }
  }
}

}  // namespace midas
