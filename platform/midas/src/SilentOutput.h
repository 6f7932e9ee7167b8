// A silent output that keeps time, for machines without a sound output: a thread of its own
// takes block after block from the renderer at the pace a sound card would, and throws the
// sound away. Starts paused.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace midas {

class SilentOutput {
 public:
  using Render = std::function<void(std::int16_t* stereo, std::size_t frames)>;

  SilentOutput(Render render, int sampleRate, std::size_t blockFrames);
  ~SilentOutput();
  SilentOutput(const SilentOutput&) = delete;
  SilentOutput& operator=(const SilentOutput&) = delete;

  // Once Pause returns, no block is being rendered and none will be until Resume.
  void Pause();
  void Resume();
  // Held while a block is rendered: who holds it keeps the renderer off.
  std::mutex& RenderLock() { return mutex_; }

 private:
  void Run();

  Render render_;
  std::chrono::nanoseconds blockTime_;
  std::vector<std::int16_t> block_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool paused_ = true;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace midas
