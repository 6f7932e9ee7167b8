// The thread that renders the sound: block after block from the renderer, each handed to the
// output device (whose writes wait until it has room, and so keep the pace), or, without one,
// thrown away at the pace that a sound card would take them. Starts paused; while paused, a
// device is handed silence.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace midas {

class RenderThread {
 public:
  using Render = std::function<void(std::int16_t* stereo, std::size_t frames)>;
  using Write = std::function<void(const std::int16_t* stereo, std::size_t frames)>;

  // Renders blocks of `blockFrames`, one every `pace` (zero: as fast as `write` takes them),
  // and hands each to `write` when there is one.
  RenderThread(Render render, std::size_t blockFrames, std::chrono::nanoseconds pace,
               Write write = {});
  ~RenderThread();
  RenderThread(const RenderThread&) = delete;
  RenderThread& operator=(const RenderThread&) = delete;

  // Once Pause returns, no block is being rendered and none will be until Resume.
  void Pause();
  void Resume();
  // Held while a block is rendered (not while it is written): who holds it keeps the
  // renderer off.
  std::mutex& RenderLock() { return mutex_; }

 private:
  void Run();

  Render render_;
  Write write_;
  std::chrono::nanoseconds pace_;
  std::vector<std::int16_t> block_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool paused_ = true;
  bool stopping_ = false;
  std::thread thread_;
};

// The time that `frames` take at `sampleRate`.
std::chrono::nanoseconds BlockTime(int sampleRate, std::size_t frames);

}  // namespace midas
