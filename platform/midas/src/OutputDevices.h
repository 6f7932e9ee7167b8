// The sound output's devices: the sound server (PulseAudio's simple API, which PipeWire
// serves too), ALSA, and for tests and tools a raw file ("disk") and nothing at all ("dummy").
// The drivers are named as SDL names them, in the same variables (SDL_AUDIODRIVER, AUDIODEV,
// SDL_DISKAUDIOFILE, SDL_DISKAUDIODELAY), so that a user's settings keep their meaning.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "SoundLibraries.h"

namespace midas {

// An open device: takes interleaved 16-bit stereo blocks, waiting until it has room for them.
// A device that fails after opening keeps the blocks' time and plays nothing.
class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  virtual void Write(const std::int16_t* stereo, std::size_t frames) = 0;
};

struct OpenedOutput {
  std::unique_ptr<OutputDevice> device;  // none: the blocks are only paced
  std::chrono::nanoseconds pace{};       // between two blocks; zero: as the device takes them
};

struct OutputFormat {
  int sampleRate;
  std::size_t blockFrames;
};

// The output that `driver` names; nullopt, and `why` says why, when it cannot open.
std::optional<OpenedOutput> OpenNamedOutput(const SoundCalls& sound, std::string_view driver,
                                            OutputFormat format, std::string& why);

// The first of the sound server and ALSA that opens; nullopt, and `why` says why neither did.
std::optional<OpenedOutput> OpenSystemOutput(const SoundCalls& sound, OutputFormat format,
                                             std::string& why);

}  // namespace midas
