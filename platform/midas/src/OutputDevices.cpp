/*
 * Turns a driver name, or the lack of one, into an open device and the pace at which the render
 * thread should produce blocks. PulseAudio and ALSA devices return a zero pace because their
 * waiting writes set the time, while the raw file and the silent output have no clock and return
 * one. An opening that fails leaves its reason in `why`. A failure after opening stays inside the
 * device, which from then on sleeps through its blocks so that the render thread keeps its rhythm.
 */
#include "OutputDevices.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "RenderThread.h"

namespace midas {
namespace {

// A variable's value, or `otherwise` where it is unset or empty.
std::string Setting(const char* name, const char* otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : otherwise;
}

// Keeps the time of the blocks that a failed device no longer takes.
class Failed {
 public:
  explicit Failed(OutputFormat format) : format_(format) {}
  bool operator()() const { return failed_; }
  void Fail() { failed_ = true; }
  void KeepTime(std::size_t frames) const {
    // Stands in for the wait of a working device: these devices run with a zero pace, so without
    // the sleep the render loop would spin. 2048 frames at 44100 Hz take about 46 ms.
    std::this_thread::sleep_for(BlockTime(format_.sampleRate, frames));
  }

 private:
  OutputFormat format_;
  // Nothing sets this back, so one failed write silences the device until it is closed.
  bool failed_ = false;
};

class PulseDevice final : public OutputDevice {
 public:
  // Takes over `stream` and frees it on destruction, but only refers to the call table, which must
  // outlive the device.
  PulseDevice(const PulseCalls& pulse, pa_simple* stream, OutputFormat format)
      : pulse_(pulse), stream_(stream), failed_(format) {}
  ~PulseDevice() override { pulse_.simpleFree(stream_); }

  void Write(const std::int16_t* stereo, std::size_t frames) override {
    // A frame is two 16-bit samples, hence 4 bytes: 2048 frames make 8192. The block whose write
    // fails is also slept through, since the check below comes after it.
    if (!failed_() && pulse_.simpleWrite(stream_, stereo, frames * 4, nullptr) < 0) failed_.Fail();
    if (failed_()) failed_.KeepTime(frames);
  }

 private:
  const PulseCalls& pulse_;
  pa_simple* stream_;
  Failed failed_;
};

std::unique_ptr<OutputDevice> OpenPulse(const SoundCalls& sound, OutputFormat format,
                                        std::string& why) {
  if (!sound.HasPulse()) {
    why = sound.pulseError;
    return nullptr;
  }
  const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(format.sampleRate), 2};
  // Two blocks in the server's buffer: a pause or a new module is heard within a tenth of a
  // second, and the thread still has a block's time to render the next.
  constexpr std::uint32_t kServerDefault = static_cast<std::uint32_t>(-1);
  // The second field is the target length in bytes: 2048 * 8 = 16384 bytes, or 4096 frames of 4
  // bytes, about 93 ms. The server chooses the other fields.
  const pa_buffer_attr buffer{kServerDefault, static_cast<std::uint32_t>(format.blockFrames * 8),
                              kServerDefault, kServerDefault, kServerDefault};
  int error = 0;
  pa_simple* stream =
      sound.pulse.simpleNew(nullptr, program_invocation_short_name, PA_STREAM_PLAYBACK, nullptr,
                            "Music", &spec, nullptr, &buffer, &error);
  if (stream == nullptr) {
    why = std::string("PulseAudio: ") + sound.pulse.strerror(error);
    return nullptr;
  }
  return std::make_unique<PulseDevice>(sound.pulse, stream, format);
}

class AlsaDevice final : public OutputDevice {
 public:
  AlsaDevice(const AlsaCalls& alsa, snd_pcm_t* pcm, OutputFormat format)
      : alsa_(alsa), pcm_(pcm), failed_(format) {}
  ~AlsaDevice() override { alsa_.pcmClose(pcm_); }

  void Write(const std::int16_t* stereo, std::size_t frames) override {
    // One call may take fewer frames than offered, so the loop goes on until the block is used up
    // or the device fails. A successful recovery returns 0, which matches neither test below, and
    // the same frames are offered again.
    for (std::size_t left = frames; left > 0 && !failed_();) {
      snd_pcm_sframes_t written = alsa_.pcmWritei(pcm_, stereo, left);
      // An underrun (after a pause) or a suspend: prepared again, the next write goes on.
      if (written < 0) written = alsa_.pcmRecover(pcm_, static_cast<int>(written), 1);
      if (written < 0) failed_.Fail();
      if (written > 0) {
        // ALSA counts frames but the pointer steps over samples: 500 frames written of 2048 move
        // it by 1000 and leave 1548.
        stereo += written * 2;
        left -= static_cast<std::size_t>(written);
      }
    }
    if (failed_()) failed_.KeepTime(frames);
  }

 private:
  const AlsaCalls& alsa_;
  snd_pcm_t* pcm_;
  Failed failed_;
};

std::unique_ptr<OutputDevice> OpenAlsa(const SoundCalls& sound, OutputFormat format,
                                       std::string& why) {
  if (!sound.HasAlsa()) {
    why = sound.alsaError;
    return nullptr;
  }
  const std::string name = Setting("AUDIODEV", "default");
  snd_pcm_t* pcm = nullptr;
  int error = sound.alsa.pcmOpen(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
  if (error >= 0) {
    // ALSA resamples where the device has another rate; a latency of about two blocks.
    const auto latency = BlockTime(format.sampleRate, format.blockFrames * 2);
    // Asks for two channels, with resampling allowed (the 1 after the rate), and takes the latency
    // in microseconds: 4096 frames at 44100 Hz give 92879.
    error = sound.alsa.pcmSetParams(
        pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
        static_cast<unsigned>(format.sampleRate), 1,
        static_cast<unsigned>(
            std::chrono::duration_cast<std::chrono::microseconds>(latency).count()));
    // No AlsaDevice owns the handle yet, so it has to be closed here; `error` keeps the reason for
    // the message below.
    if (error < 0) sound.alsa.pcmClose(pcm);
  }
  if (error < 0) {
    why = "ALSA " + name + ": " + sound.alsa.strerror(error);
    return nullptr;
  }
  return std::make_unique<AlsaDevice>(sound.alsa, pcm, format);
}

class FileDevice final : public OutputDevice {
 public:
  explicit FileDevice(std::FILE* file) : file_(file) {}
  ~FileDevice() override { std::fclose(file_); }

  void Write(const std::int16_t* stereo, std::size_t frames) override {
    // Flushed block by block: whoever reads the file sees the sound as it is rendered.
    std::fwrite(stereo, 4, frames, file_);
    std::fflush(file_);
  }

 private:
  std::FILE* file_;
};

std::optional<OpenedOutput> OpenDisk(OutputFormat format, std::string& why) {
  const std::string path = Setting("SDL_DISKAUDIOFILE", "sdlaudio.raw");
  // An existing file is emptied first.
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    why = path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Milliseconds between two blocks; by default a block's own time.
  const std::string delay = Setting("SDL_DISKAUDIODELAY", "");
  // A value of "20" gives a block every 20 ms. "0", or text that does not start with a number,
  // gives zero, and the thread then renders as fast as the file takes the blocks.
  const std::chrono::nanoseconds pace =
      delay.empty() ? BlockTime(format.sampleRate, format.blockFrames)
                    : std::chrono::milliseconds(std::strtol(delay.c_str(), nullptr, 10));
  return OpenedOutput{std::make_unique<FileDevice>(file), pace};
}

// Adds the zero pace of a device that waits by itself; a null device becomes nullopt, with `why`
// already set by the opener.
std::optional<OpenedOutput> Opened(std::unique_ptr<OutputDevice> device) {
  if (!device) return std::nullopt;
  return OpenedOutput{std::move(device), {}};
}

}  // namespace

std::optional<OpenedOutput> OpenNamedOutput(const SoundCalls& sound, std::string_view driver,
                                            OutputFormat format, std::string& why) {
  // Names must match exactly, including case. "dummy" cannot fail: it has no device, only a
  // block's time as its pace.
  if (driver == "pulseaudio") return Opened(OpenPulse(sound, format, why));
  if (driver == "alsa") return Opened(OpenAlsa(sound, format, why));
  if (driver == "disk") return OpenDisk(format, why);
  if (driver == "dummy")
    return OpenedOutput{nullptr, BlockTime(format.sampleRate, format.blockFrames)};
  why = "no driver " + std::string(driver);
  return std::nullopt;
}

std::optional<OpenedOutput> OpenSystemOutput(const SoundCalls& sound, OutputFormat format,
                                             std::string& why) {
  std::string server, alsa;
  // Each attempt writes its own string, so that when both fail `why` can give the two reasons side
  // by side.
  if (auto device = OpenPulse(sound, format, server)) return Opened(std::move(device));
  if (auto device = OpenAlsa(sound, format, alsa)) return Opened(std::move(device));
  why = server + "; " + alsa;
  return std::nullopt;
}

}  // namespace midas
