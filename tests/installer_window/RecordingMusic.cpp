// The music subsystem as the installer window's tests see it: it records the calls of the
// start and stop sequences instead of playing (the real library is tested with the music).
#include "RecordingMusic.h"

#include <iostream>

#include "music/BackgroundMusic.h"

std::uint32_t ModuleHandle = 0;
std::uint32_t PlayHandle = 0;

std::vector<std::string>& MusicCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void StartBackgroundMusic() { MusicCalls().push_back("start"); }

void StopBackgroundMusic() {
  MusicCalls().push_back("stop");
  std::cerr << "music stopped\n";  // visible to death tests, which end the process
}
