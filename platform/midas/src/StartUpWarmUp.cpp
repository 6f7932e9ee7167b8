#include "StartUpWarmUp.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "AudioOutput.h"
#include "SoundLibraries.h"

namespace midas {
namespace {

// The smallest module libopenmpt takes: an XM header with one order, no pattern and no
// instrument. Loading it builds the player's tables as the release's module would.
std::array<std::uint8_t, 336> EmptyXm() {
  std::array<std::uint8_t, 336> xm{};
  std::memcpy(xm.data(), "Extended Module: ", 17);
  xm[37] = 0x1A;
  xm[58] = 0x04;  // version 1.04
  xm[59] = 0x01;
  xm[60] = 20;  // header size 276 (0x114), from here
  xm[61] = 1;
  xm[64] = 1;    // song length
  xm[68] = 2;    // channels
  xm[76] = 6;    // tempo
  xm[78] = 125;  // BPM
  return xm;
}

std::optional<std::string> AudioDriverName() {
  const char* name = std::getenv("SDL_AUDIODRIVER");
  return name != nullptr ? std::optional<std::string>(name) : std::nullopt;
}

// Two threads, as neither part waits for the other: libopenmpt's tables take longer than
// SDL's driver start, and would otherwise follow it.
struct WarmUp {
  std::optional<std::string> driverName = AudioDriverName();
  // Each thread fills its own half (OpenSdlLibraries, OpenOpenmptLibrary).
  SoundCalls calls;
  std::shared_future<void> sdlOpened;
  std::shared_future<void> openmptOpened;
  std::future<bool> audioDriver;
  std::shared_future<void> modulePlayer;
  std::mutex taking;
  bool audioDriverTaken = false;

  WarmUp() {
    std::promise<void> sdl;
    sdlOpened = sdl.get_future().share();
    std::promise<bool> audio;
    audioDriver = audio.get_future();
    std::promise<void> openmpt;
    openmptOpened = openmpt.get_future().share();
    std::promise<void> player;
    modulePlayer = player.get_future().share();
    // Joined by the futures: each thread's last step sets its last promise.
    std::thread([this, sdl = std::move(sdl), audio = std::move(audio)]() mutable {
      OpenSdlLibraries(calls);
      sdl.set_value();
      SilenceAlsaMessages(calls.alsa);
      audio.set_value(calls.HasSdl() && calls.sdl.audioInit(nullptr) == 0);
    }).detach();
    std::thread([this, openmpt = std::move(openmpt), player = std::move(player)]() mutable {
      OpenOpenmptLibrary(calls);
      openmpt.set_value();
      if (calls.HasOpenmpt()) {
        const auto xm = EmptyXm();
        calls.openmpt.destroyModule(
            calls.openmpt.createModule(xm.data(), xm.size(), calls.openmpt.logSilent, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr));
      }
      player.set_value();
    }).detach();
  }
  // The process may end before anyone asked: wait for the threads' work, so that they do not
  // run on in a library being torn down.
  ~WarmUp() {
    if (audioDriver.valid()) audioDriver.wait();
    modulePlayer.wait();
  }
};

WarmUp& TheWarmUp() {
  static WarmUp warmUp;
  return warmUp;
}

// Begun when the library is loaded, before the program's main.
[[maybe_unused]] const bool kStarted = (TheWarmUp(), true);

}  // namespace

bool TakeWarmAudioDriver() {
  WarmUp& warmUp = TheWarmUp();
  const std::lock_guard lock(warmUp.taking);
  if (warmUp.audioDriverTaken) return false;
  warmUp.audioDriverTaken = true;
  const bool started = warmUp.audioDriver.get();
  if (started && warmUp.driverName == AudioDriverName()) return true;
  if (started) warmUp.calls.sdl.audioQuit();
  return false;
}

const SoundCalls& Sound() {
  WarmUp& warmUp = TheWarmUp();
  warmUp.sdlOpened.wait();
  warmUp.openmptOpened.wait();
  return warmUp.calls;
}

void AwaitWarmModulePlayer() { TheWarmUp().modulePlayer.wait(); }

}  // namespace midas
