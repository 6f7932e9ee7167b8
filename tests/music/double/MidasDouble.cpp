// A scripted stand-in for libmidas11.so, found first through LD_LIBRARY_PATH. It plays nothing
// and is steered by the environment, read at every call:
//   MIDAS_DOUBLE_LOG      file to which each call is appended as one line, with its arguments
//   MIDAS_DOUBLE_FAIL     name of the one call that fails (returns 0)
//   MIDAS_DOUBLE_MESSAGE  the text MIDASgetErrorMessage gives for the failure's code
// Handles are fixed (module 7, play 9) so that a log shows which handle reached which call.
// Built with MIDAS_DOUBLE_WITHOUT_CLOSE it lacks MIDASclose, as a wrong library would.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "midas11.h"

namespace {

constexpr MIDASmodule kModule = 7;
constexpr MIDASplayHandle kPlay = 9;
constexpr int32_t kFailureCode = 42;

void Log(const std::string& line) {
  const char* path = std::getenv("MIDAS_DOUBLE_LOG");
  if (path == nullptr) return;
  if (std::FILE* log = std::fopen(path, "a")) {
    std::fprintf(log, "%s\n", line.c_str());
    std::fclose(log);
  }
}

// Logs the call and tells whether it is the one that is to fail.
bool Fails(const char* call, const std::string& arguments = "") {
  Log(arguments.empty() ? call : std::string(call) + " " + arguments);
  const char* failing = std::getenv("MIDAS_DOUBLE_FAIL");
  return failing != nullptr && std::strcmp(failing, call) == 0;
}

MIDASbool Result(const char* call, const std::string& arguments = "") {
  return Fails(call, arguments) ? 0 : 1;
}

}  // namespace

extern "C" {

MIDASbool MIDASstartup(void) { return Result("MIDASstartup"); }
MIDASbool MIDASinit(void) { return Result("MIDASinit"); }
MIDASbool MIDASstartBackgroundPlay(uint32_t pollRate) {
  return Result("MIDASstartBackgroundPlay", std::to_string(pollRate));
}
MIDASmodule MIDASloadModule(const char* fileName) {
  return Fails("MIDASloadModule", fileName != nullptr ? fileName : "(null)") ? 0 : kModule;
}
MIDASplayHandle MIDASplayModule(MIDASmodule module, MIDASbool loopSong) {
  return Fails("MIDASplayModule", std::to_string(module) + " " + std::to_string(loopSong)) ? 0
                                                                                           : kPlay;
}
MIDASbool MIDASstopModule(MIDASplayHandle playHandle) {
  return Result("MIDASstopModule", std::to_string(playHandle));
}
MIDASbool MIDASfreeModule(MIDASmodule module) {
  return Result("MIDASfreeModule", std::to_string(module));
}
MIDASbool MIDASstopBackgroundPlay(void) { return Result("MIDASstopBackgroundPlay"); }
#ifndef MIDAS_DOUBLE_WITHOUT_CLOSE
MIDASbool MIDASclose(void) { return Result("MIDASclose"); }
#endif
int32_t MIDASgetLastError(void) {
  Log("MIDASgetLastError");
  return kFailureCode;
}
const char* MIDASgetErrorMessage(int32_t errorCode) {
  Log("MIDASgetErrorMessage " + std::to_string(errorCode));
  const char* message = std::getenv("MIDAS_DOUBLE_MESSAGE");
  if (errorCode != kFailureCode) return "wrong error code";
  return message != nullptr ? message : "double failure";
}

}  // extern "C"
