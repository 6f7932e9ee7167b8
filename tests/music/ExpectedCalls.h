// The calls that the scripted double of libmidas11.so logs for the program's start and stop
// sequences, and for MusicError. The double hands out module 7 and play handle 9, and its
// error 42.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

inline const Calls kStart = {"MIDASstartup", "MIDASinit", "MIDASstartBackgroundPlay 0",
                             "MIDASloadModule install.xm", "MIDASplayModule 7 1"};
inline const Calls kStop = {"MIDASstopModule 9", "MIDASfreeModule 7", "MIDASstopBackgroundPlay",
                            "MIDASclose"};
inline const Calls kMusicError = {"MIDASgetLastError", "MIDASgetErrorMessage 42"};

inline Calls Concat(std::initializer_list<Calls> parts) {
  Calls all;
  for (const Calls& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The first `count` calls of a sequence: those made before a step failed.
inline Calls Prefix(const Calls& calls, std::size_t count) {
  return Calls(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(count));
}
