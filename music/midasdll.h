// Unit midasdll: the music library's calls as the program binds them when it is loaded
// (libmidas11.so). Declarations only; the unit holds no state.
#pragma once

#include <cstdint>

extern "C" {
std::int32_t MIDASstartup();
std::int32_t MIDASinit();
std::int32_t MIDASstartBackgroundPlay(std::uint32_t pollRate);
std::uint32_t MIDASloadModule(const char* fileName);
std::uint32_t MIDASplayModule(std::uint32_t module, std::int32_t loopSong);
std::int32_t MIDASstopModule(std::uint32_t playHandle);
std::int32_t MIDASfreeModule(std::uint32_t module);
std::int32_t MIDASstopBackgroundPlay();
std::int32_t MIDASclose();
std::int32_t MIDASgetLastError();
const char* MIDASgetErrorMessage(std::int32_t errorCode);
}
