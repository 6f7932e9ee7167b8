#include "StartUpWarmUp.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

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

// libopenmpt only: loading the sound server's client and its libraries here would hold the
// loader's lock while the program loads its window libraries, and so delay the first paint.
struct WarmUp {
  // The thread fills the libopenmpt half, SoundWithOutputs the outputs' half.
  SoundCalls calls;
  std::shared_future<void> openmptOpened;
  std::shared_future<void> modulePlayer;
  std::once_flag outputsOpened;

  WarmUp() {
    std::promise<void> openmpt;
    openmptOpened = openmpt.get_future().share();
    std::promise<void> player;
    modulePlayer = player.get_future().share();
    // Joined by the future: the thread's last step sets its last promise.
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
  // The process may end before anyone asked: wait for the thread's work, so that it does not
  // run on in a library being torn down.
  ~WarmUp() { modulePlayer.wait(); }
};

WarmUp& TheWarmUp() {
  static WarmUp warmUp;
  return warmUp;
}

// Begun when the library is loaded, before the program's main.
[[maybe_unused]] const bool kStarted = (TheWarmUp(), true);

}  // namespace

const SoundCalls& Sound() {
  WarmUp& warmUp = TheWarmUp();
  warmUp.openmptOpened.wait();
  return warmUp.calls;
}

const SoundCalls& SoundWithOutputs() {
  WarmUp& warmUp = TheWarmUp();
  std::call_once(warmUp.outputsOpened, [&warmUp] { OpenOutputLibraries(warmUp.calls); });
  return Sound();
}

void AwaitWarmModulePlayer() { TheWarmUp().modulePlayer.wait(); }

}  // namespace midas
