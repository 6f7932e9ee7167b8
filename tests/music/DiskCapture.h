// The library's output captured in a file: the mixed 16-bit stereo stream is written as fast
// as it is rendered (no delay), so seconds of music take milliseconds. The file grows from the
// moment the output opens, with silence until something plays or while it is paused.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ScopedEnvironment.h"
#include "TempDir.h"

constexpr int kRate = 44100;
constexpr std::size_t kFrameBytes = 4;

// Construct it before MIDASinit, which opens the output that the environment names.
class DiskCapture {
 public:
  // The disk driver, named in SDL_AUDIODRIVER; or no driver named, with ALSA's file plugin as
  // the device of the first output that opens (the sound server, tried before ALSA, is out of
  // reach).
  enum class Driver { kNamedDisk, kFirstThatStarts };

  explicit DiskCapture(Driver driver = Driver::kNamedDisk)
      : environment_(driver == Driver::kNamedDisk ? NamedDisk(file_) : FirstThatStarts(file_)) {}

  std::uintmax_t Bytes() const {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file_, error);
    return error ? 0 : size;
  }

  // Waits until `seconds` more of sound than now have been written; false after 10 s.
  bool WaitFor(double seconds) const {
    const std::uintmax_t target =
        Bytes() + static_cast<std::uintmax_t>(seconds * kRate) * kFrameBytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Bytes() < target) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Waits until a sample louder than `level` has been written, reading the file from its
  // start; false after 10 s.
  bool WaitForSound(int level) const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::int16_t> chunk(64 * 1024);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      in.read(reinterpret_cast<char*>(chunk.data()),
              static_cast<std::streamsize>(chunk.size() * sizeof(std::int16_t)));
      const std::streamsize bytes = in.gcount();
      const auto end = chunk.begin() + bytes / 2;
      if (std::any_of(chunk.begin(), end, [level](std::int16_t s) { return std::abs(s) > level; }))
        return true;
      if (in) continue;
      // At the end of what is written so far: read on from the last whole sample.
      in.clear();
      in.seekg(-(bytes % 2), std::ios::cur);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  // Every sample written (left and right interleaved); read after MIDASclose.
  std::vector<std::int16_t> Samples() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::int16_t> samples(Bytes() / sizeof(std::int16_t));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return samples;
  }

 private:
  using Variables = std::map<std::string, std::string>;
  static Variables NamedDisk(const std::filesystem::path& file) {
    return {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", file}, {"SDL_DISKAUDIODELAY", "0"}};
  }
  static Variables FirstThatStarts(const std::filesystem::path& file) {
    return {{"SDL_AUDIODRIVER", ""},
            {"AUDIODEV", "file:'" + file.string() + "',raw"},
            {"PULSE_SERVER", "unix:/nonexistent"},
            {"PIPEWIRE_REMOTE", "nonexistent"}};
  }

  TempDir dir_;
  std::filesystem::path file_ = dir_.path() / "output.raw";
  ScopedEnvironment environment_;
};
