// The library's output captured with SDL's disk driver: the mixed 16-bit stereo stream is
// written to a file as fast as it is rendered (no delay), so seconds of music take
// milliseconds. The file grows from the moment MIDASinit opens the output, with silence
// until something plays.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "TempDir.h"

constexpr int kRate = 44100;
constexpr std::size_t kFrameBytes = 4;

class DiskCapture {
 public:
  DiskCapture() : file_(dir_.path() / "output.raw") {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
  }
  ~DiskCapture() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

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

  // Every sample written (left and right interleaved); read after MIDASclose.
  std::vector<std::int16_t> Samples() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<std::int16_t> samples(Bytes() / sizeof(std::int16_t));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return samples;
  }

 private:
  TempDir dir_;
  std::filesystem::path file_;
};
