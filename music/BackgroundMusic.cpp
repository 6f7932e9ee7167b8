/*
 * Each step of the start needs the one before it, and the stop undoes them in reverse using the
 * two handles kept here. The first failure ends either sequence through MusicError.
 */
#include "music/BackgroundMusic.h"

#include <string>

#include "installer_window/FatalError.h"
#include "music/midasdll.h"

std::uint32_t ModuleHandle = 0;
std::uint32_t PlayHandle = 0;

namespace {

// Ends the program with the library's text for its last failure.
[[noreturn]] void MusicError() {
  const char* message = MIDASgetErrorMessage(MIDASgetLastError());
  const std::string text = message != nullptr ? message : "";
  FatalError(text);
}

}  // namespace

void StartBackgroundMusic() {
  MIDASstartup();
  if (!MIDASinit()) MusicError();
  if (!MIDASstartBackgroundPlay(0)) MusicError();
  ModuleHandle = MIDASloadModule("install.xm");
  if (ModuleHandle == 0) MusicError();
  PlayHandle = MIDASplayModule(ModuleHandle, 1);
  if (PlayHandle == 0) MusicError();
}

void StopBackgroundMusic() {
  // Playing must end before the module is freed: MIDASfreeModule refuses one that still plays.
  if (!MIDASstopModule(PlayHandle)) MusicError();
  if (!MIDASfreeModule(ModuleHandle)) MusicError();
  if (!MIDASstopBackgroundPlay()) MusicError();
  if (!MIDASclose()) MusicError();
}
