// SDL2 and libopenmpt are opened at run time: a library that is missing, or that lacks one
// of the calls, leaves its whole table empty and says why, and the other library is unharmed.
#include <gtest/gtest.h>

#include <vector>

#include "SoundLibraries.h"

namespace {

// Gives one flag for each pointer, in argument order: true where the call was found.
template <typename... Calls>
std::vector<bool> Found(Calls... calls) {
  return {(calls != nullptr)...};
}

// For a whole table this non-template overload is the better match; the separate pointers it
// passes on go to the template above.
std::vector<bool> Found(const midas::SdlCalls& s) {
  return Found(s.audioInit, s.audioQuit, s.getError, s.openAudioDevice, s.closeAudioDevice,
               s.pauseAudioDevice, s.lockAudioDevice, s.unlockAudioDevice);
}

std::vector<bool> Found(const midas::OpenmptCalls& o) {
  return Found(o.logSilent, o.createModule, o.destroyModule, o.readStereo, o.setRepeatCount,
               o.setPosition);
}

std::vector<bool> All(std::size_t count, bool found) { return std::vector<bool>(count, found); }

// Both libraries are opened into the same SoundCalls, so a failure of one that disturbed the
// other's table would show.
midas::SoundCalls Open(const char* sdlFile, const char* openmptFile) {
  midas::SoundCalls calls;
  midas::OpenSdlLibraries(calls, sdlFile);
  midas::OpenOpenmptLibrary(calls, openmptFile);
  return calls;
}

TEST(SoundLibrariesTest, TheInstalledLibrariesGiveEveryCall) {
  const midas::SoundCalls calls = Open(midas::kSdlFile, midas::kOpenmptFile);
  ASSERT_TRUE(calls.HasSdl()) << calls.sdlError;
  ASSERT_TRUE(calls.HasOpenmpt()) << calls.openmptError;
  // The counts must equal the number of calls listed in the Found overloads, or the vectors differ
  // in length and never match.
  EXPECT_EQ(Found(calls.sdl), All(8, true));
  EXPECT_EQ(Found(calls.openmpt), All(6, true));
  ASSERT_TRUE(calls.HasAlsa()) << calls.alsaError;
  EXPECT_NE(calls.alsa.setErrorHandler, nullptr);
}

TEST(SoundLibrariesTest, AMissingOrWrongLibraryLeavesItsTableEmptyAndTheOtherWhole) {
  // libm opens but has none of the calls.
  const struct {
    const char* sdlFile;
    const char* openmptFile;
    // A file that cannot be opened is named itself; a library that opens but lacks the calls is
    // reported by the name of a missing call.
    const char* reason;  // in the failing library's error
  } cases[] = {
      {"libSDL2-no-such-version.so.0", midas::kOpenmptFile, "libSDL2-no-such-version.so.0"},
      {"libm.so.6", midas::kOpenmptFile, "SDL_AudioInit"},
      {midas::kSdlFile, "libopenmpt-no-such-version.so.0", "libopenmpt-no-such-version.so.0"},
      {midas::kSdlFile, "libm.so.6", "openmpt_log_func_silent"},
  };
  for (const auto& broken : cases) {
    SCOPED_TRACE(std::string(broken.sdlFile) + " + " + broken.openmptFile);
    const midas::SoundCalls calls = Open(broken.sdlFile, broken.openmptFile);
    // Each row breaks one library, so an intact openmpt name means SDL is the broken one. This
    // compares pointers, not text, which works because the rows hold kOpenmptFile itself. For the
    // libm.so.6 row with kOpenmptFile, sdlBroken is true: eight false flags are expected for SDL
    // and six true ones for openmpt.
    const bool sdlBroken = broken.openmptFile == midas::kOpenmptFile;
    EXPECT_EQ(calls.HasSdl(), !sdlBroken);
    EXPECT_EQ(calls.HasOpenmpt(), sdlBroken);
    // Checks every entry, so a table left partly filled fails even when HasSdl says false.
    EXPECT_EQ(Found(calls.sdl), All(8, !sdlBroken));
    EXPECT_EQ(Found(calls.openmpt), All(6, sdlBroken));
    const std::string& error = sdlBroken ? calls.sdlError : calls.openmptError;
    EXPECT_NE(error.find(broken.reason), std::string::npos) << error;
  }
}

}  // namespace
