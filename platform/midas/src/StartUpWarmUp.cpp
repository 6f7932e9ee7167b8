#include "StartUpWarmUp.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <string>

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

struct WarmUp {
  std::optional<std::string> driverName = AudioDriverName();
  std::shared_future<SoundCalls> libraries;
  std::future<bool> audioDriver;
  std::shared_future<void> modulePlayer;
  std::mutex taking;
  bool audioDriverTaken = false;

  WarmUp() {
    std::promise<SoundCalls> opened;
    libraries = opened.get_future().share();
    auto audio = std::make_shared<std::promise<bool>>();
    audioDriver = audio->get_future();
    std::promise<void> player;
    modulePlayer = player.get_future().share();
    // Joined by the futures: the thread's last step sets the last promise.
    std::thread([libraries = libraries, opened = std::move(opened), audio,
                 player = std::move(player)]() mutable {
      opened.set_value(OpenSoundLibraries());
      const SoundCalls& sound = libraries.get();
      SilenceAlsaMessages(sound.alsa);
      audio->set_value(sound.HasSdl() && sound.sdl.audioInit(nullptr) == 0);
      if (sound.HasOpenmpt()) {
        const auto xm = EmptyXm();
        sound.openmpt.destroyModule(
            sound.openmpt.createModule(xm.data(), xm.size(), sound.openmpt.logSilent, nullptr,
                                       nullptr, nullptr, nullptr, nullptr, nullptr));
      }
      player.set_value();
    }).detach();
  }
  // The process may end before anyone asked: wait for the thread's work, so that it does not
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
  if (started) warmUp.libraries.get().sdl.audioQuit();
  return false;
}

const SoundCalls& Sound() { return TheWarmUp().libraries.get(); }

void AwaitWarmModulePlayer() { TheWarmUp().modulePlayer.wait(); }

}  // namespace midas
