// The background music of the installer window: started while the window is created, stopped
// while it is destroyed. Every failure of the music library ends the program with the
// library's own message.
#pragma once

#include <cstdint>

// The music handles: 0 until the module is loaded and playing; never reset.
extern std::uint32_t ModuleHandle;
extern std::uint32_t PlayHandle;

// The start sequence: prepares the music library and plays "install.xm" from the current
// directory in a loop. Sets ModuleHandle and PlayHandle.
void StartBackgroundMusic();

// The stop sequence: stops and frees the module, ends background play and closes the library.
void StopBackgroundMusic();
