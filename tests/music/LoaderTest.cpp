// The music library is bound when the program is loaded: without it, or with a library that
// lacks one of the eleven calls, the system does not start the program at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "InstallerProcess.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

namespace {

using namespace std::chrono_literals;

// This process's standard error goes to `file` for as long as the object lives: a program
// started meanwhile writes its own there.
class ScopedStandardError {
 public:
  explicit ScopedStandardError(const std::filesystem::path& file) : saved_(dup(STDERR_FILENO)) {
    const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    dup2(target, STDERR_FILENO);
    close(target);
  }
  ~ScopedStandardError() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  ScopedStandardError(const ScopedStandardError&) = delete;
  ScopedStandardError& operator=(const ScopedStandardError&) = delete;

 private:
  int saved_;
};

class LoaderTest : public ::testing::Test {
 protected:
  // Runs `program`; expects the loader's refusal (exit code 127) naming `reason`.
  void ExpectRefused(const std::filesystem::path& program, const std::string& libraryPath,
                     const std::string& reason) {
    const std::filesystem::path errors = dir_.path() / "errors.txt";
    {
      // Should the program start after all, it must neither need a display nor play.
      const ScopedEnvironment environment({{"LD_LIBRARY_PATH", libraryPath},
                                           {"QT_QPA_PLATFORM", "offscreen"},
                                           {"SDL_AUDIODRIVER", "dummy"}});
      const ScopedStandardError redirected(errors);
      InstallerProcess run(program, dir_.path());
      EXPECT_EQ(run.WaitForExit(10s), std::optional<int>(127)) << "the program started";
    }
    std::ifstream in(errors);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(text.find(reason), std::string::npos) << text;
  }

  TempDir dir_;
};

TEST_F(LoaderTest, WithoutTheLibraryTheProgramDoesNotStart) {
  const std::filesystem::path alone = dir_.path() / "install";
  std::filesystem::copy_file(InstallerExecutable(), alone);
  ExpectRefused(alone, "", "libmidas11.so");
}

TEST_F(LoaderTest, ALibraryWithoutOneOfTheElevenCallsKeepsTheProgramFromStarting) {
  ExpectRefused(InstallerExecutable(), MIDAS_INCOMPLETE_DIR, "MIDASclose");
}

}  // namespace
