#pragma once

#include <string>
#include <vector>

// The calls of StartBackgroundMusic ("start") and StopBackgroundMusic ("stop") so far.
std::vector<std::string>& MusicCalls();
