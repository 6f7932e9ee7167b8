// The sound server's client, ALSA and libopenmpt are opened at run time: a library that is
// missing, or that lacks one of the calls, leaves its whole table empty and says why, and the
// other libraries are unharmed.
#include <gtest/gtest.h>

#include <vector>

#include "SoundLibraries.h"

namespace {

// Gives one flag per pointer, in argument order, so a failed comparison with All shows which call
// is at odds. A whole table passed to Found goes to its own overload below, since a non-template
// wins over an equally good template.
template <typename... Calls>
std::vector<bool> Found(Calls... calls) {
  return {(calls != nullptr)...};
}

std::vector<bool> Found(const midas::PulseCalls& p) {
  return Found(p.simpleNew, p.simpleWrite, p.simpleFree, p.strerror);
}

std::vector<bool> Found(const midas::AlsaCalls& a) {
  return Found(a.setErrorHandler, a.pcmOpen, a.pcmSetParams, a.pcmWritei, a.pcmRecover, a.pcmClose,
               a.strerror);
}

std::vector<bool> Found(const midas::OpenmptCalls& o) {
  return Found(o.logSilent, o.createModule, o.destroyModule, o.readStereo, o.setRepeatCount,
               o.setPosition);
}

// The parentheses matter: All(4, true) is four trues, while braces would take both arguments as
// elements.
std::vector<bool> All(std::size_t count, bool found) { return std::vector<bool>(count, found); }

// The defaults are the real library names, so a case replaces just the one it wants to break.
struct Files {
  const char* pulse = midas::kPulseFile;
  const char* alsa = midas::kAlsaFile;
  const char* openmpt = midas::kOpenmptFile;
};

midas::SoundCalls Open(const Files& files) {
  midas::SoundCalls calls;
  midas::OpenOutputLibraries(calls, files.pulse, files.alsa);
  midas::OpenOpenmptLibrary(calls, files.openmpt);
  return calls;
}

TEST(SoundLibrariesTest, TheInstalledLibrariesGiveEveryCall) {
  const midas::SoundCalls calls = Open({});
  ASSERT_TRUE(calls.HasPulse()) << calls.pulseError;
  ASSERT_TRUE(calls.HasAlsa()) << calls.alsaError;
  ASSERT_TRUE(calls.HasOpenmpt()) << calls.openmptError;
  // The counts 4, 7 and 6 must match the pointers listed in the Found overloads; a call added to a
  // table needs both changed.
  EXPECT_EQ(Found(calls.pulse), All(4, true));
  EXPECT_EQ(Found(calls.alsa), All(7, true));
  EXPECT_EQ(Found(calls.openmpt), All(6, true));
}

TEST(SoundLibrariesTest, AMissingOrWrongLibraryLeavesItsTableEmptyAndTheOthersWhole) {
  // libm opens but has none of the calls.
  const struct {
    Files files;
    const char* reason;  // in the failing library's error
  } cases[] = {
      {{.pulse = "libpulse-simple-no-such-version.so.0"}, "libpulse-simple-no-such-version.so.0"},
      {{.pulse = "libm.so.6"}, "pa_simple_new"},
      {{.alsa = "libasound-no-such-version.so.2"}, "libasound-no-such-version.so.2"},
      {{.alsa = "libm.so.6"}, "snd_lib_error_set_handler"},
      {{.openmpt = "libopenmpt-no-such-version.so.0"}, "libopenmpt-no-such-version.so.0"},
      {{.openmpt = "libm.so.6"}, "openmpt_log_func_silent"},
  };
  for (const auto& broken : cases) {
    const Files& files = broken.files;
    SCOPED_TRACE(std::string(files.pulse) + " + " + files.alsa + " + " + files.openmpt);
    const midas::SoundCalls calls = Open(files);
    // Addresses are compared, not text: a member the case leaves alone still holds the constant's
    // own pointer.
    const bool pulseBroken = files.pulse != midas::kPulseFile;
    const bool alsaBroken = files.alsa != midas::kAlsaFile;
    const bool openmptBroken = files.openmpt != midas::kOpenmptFile;
    EXPECT_EQ(calls.HasPulse(), !pulseBroken);
    EXPECT_EQ(calls.HasAlsa(), !alsaBroken);
    EXPECT_EQ(calls.HasOpenmpt(), !openmptBroken);
    // Checks every pointer, not just the Has answer, so a half-filled table fails too. With libm
    // as pulse, this expects four falses, then seven and six trues below.
    EXPECT_EQ(Found(calls.pulse), All(4, !pulseBroken));
    EXPECT_EQ(Found(calls.alsa), All(7, !alsaBroken));
    EXPECT_EQ(Found(calls.openmpt), All(6, !openmptBroken));
    // Each case breaks exactly one library, so openmpt is what remains when the first two are
    // whole. With libm as alsa, alsaError is picked and must mention snd_lib_error_set_handler.
    const std::string& error = pulseBroken  ? calls.pulseError
                               : alsaBroken ? calls.alsaError
                                            : calls.openmptError;
    EXPECT_NE(error.find(broken.reason), std::string::npos) << error;
  }
}

}  // namespace
