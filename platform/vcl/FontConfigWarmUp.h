// Fontconfig's set-up (parsing its configuration and mapping the font caches, from 6 ms up on
// a busy machine) is the first thing that drawing any text waits for. Begun on a thread of its
// own while the window system starts, it is done, or under way, by the time the first form
// asks for a font: fontconfig keeps one process-wide configuration, and that thread's is the
// one every later caller gets.
#pragma once

namespace vcl {

// Starts fontconfig's set-up on a thread, once per process; later calls do nothing. Call it
// after anything that changes where fontconfig looks (FONTCONFIG_FILE). The process waits
// for the thread at exit, so that the set-up never runs on while the process ends.
void BeginFontConfigWarmUp();

}  // namespace vcl
