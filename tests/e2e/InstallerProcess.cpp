/*
 * Runs a program as a child process and follows it to its end. The constructor forks and execs,
 * and Running() polls without blocking, storing the raw status when it reaps the child.
 * WaitForExit() repeats that poll and decodes the stored status, while the destructor kills and
 * reaps a child that still runs.
 */
#include "InstallerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

InstallerProcess::InstallerProcess(const std::filesystem::path& executable,
                                   const std::filesystem::path& currentDirectory,
                                   const std::vector<std::string>& environment,
                                   const std::filesystem::path& standardError) {
  pid_ = fork();
  if (pid_ == 0) {
    // Failures in the child leave by _exit, which skips the exit handlers and buffered output
    // copied from the test process.
    if (chdir(currentDirectory.c_str()) != 0) _exit(127);
    for (const std::string& variable : environment) {
      // Only the first equals sign splits: "A=b=c" sets A to "b=c".
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos)
        unsetenv(variable.c_str());
      else
        setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
    }
    if (!standardError.empty()) {
      const int file = open(standardError.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (file < 0 || dup2(file, STDERR_FILENO) < 0) _exit(127);
      close(file);
    }
    execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

InstallerProcess::~InstallerProcess() {
  if (Running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool InstallerProcess::Running() {
  // A reaped pid must not be waited for again, so a stored status settles the answer.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == pid_) {
    status_ = status;
    return false;
  }
  return done == 0;
}

std::optional<int> InstallerProcess::WaitForExit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
  return WEXITSTATUS(*status_);
}

std::filesystem::path InstallerExecutable() { return INSTALL_EXECUTABLE; }
std::filesystem::path SampleFolder() { return INSTALL_SAMPLE_DIR; }
