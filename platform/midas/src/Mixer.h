// What the audio thread plays: the modules that are playing, mixed into one stereo stream.
// The audio thread calls Render; every other call must hold the audio thread's lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct openmpt_module;

namespace midas {

class Mixer {
 public:
  // Fixes the output rate and the most frames one Render call may be asked for.
  void Prepare(int sampleRate, std::size_t maxFrames);
  // Adds `module`, rewound to its start, to what plays; with `loop` it never ends.
  void Play(openmpt_module* module, bool loop);
  void Stop(openmpt_module* module);
  void StopAll();

  // Fills `frames` interleaved stereo frames: the sum of every playing module, silence where
  // none plays or a module has played to its end.
  void Render(std::int16_t* out, std::size_t frames);

 private:
  struct Voice {
    openmpt_module* module;
    bool ended;
  };

  std::size_t RenderVoice(Voice& voice, std::int16_t* out, std::size_t frames);

  int sampleRate_ = 44100;
  std::vector<Voice> voices_;
  std::vector<std::int16_t> scratch_;
};

}  // namespace midas
