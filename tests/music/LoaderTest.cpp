// The music library is bound when the program is loaded: without it, or with a library that
// lacks one of the eleven calls, the system does not start the program at all.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ProgramRun.h"
#include "TempDir.h"

namespace {

using namespace std::chrono_literals;

const std::filesystem::path kProgram = INSTALL_EXECUTABLE;

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kProgram)) GTEST_SKIP() << kProgram << " is not built";
  }

  // Runs `program`; expects the loader's refusal (exit code 127) naming `reason`.
  void ExpectRefused(const std::filesystem::path& program, const std::string& libraryPath,
                     const std::string& reason) {
    const std::filesystem::path errors = dir_.path() / "errors.txt";
    // Should the program start after all, it must neither need a display nor play.
    ProgramRun run(program, dir_.path(),
                   {{"LD_LIBRARY_PATH", libraryPath},
                    {"QT_QPA_PLATFORM", "offscreen"},
                    {"SDL_AUDIODRIVER", "dummy"}},
                   errors);
    EXPECT_EQ(run.WaitForExit(10s), std::optional<int>(127)) << "the program started";
    std::ifstream in(errors);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find(reason), std::string::npos) << text;
  }

  TempDir dir_;
};

TEST_F(LoaderTest, WithoutTheLibraryTheProgramDoesNotStart) {
  const std::filesystem::path alone = dir_.path() / "install";
  std::filesystem::copy_file(kProgram, alone);
  ExpectRefused(alone, "", "libmidas11.so");
}

TEST_F(LoaderTest, ALibraryWithoutOneOfTheElevenCallsKeepsTheProgramFromStarting) {
  ExpectRefused(kProgram, MIDAS_INCOMPLETE_DIR, "MIDASclose");
}

}  // namespace
