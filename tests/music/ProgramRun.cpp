/*
 * Runs a program in a forked child and follows it by polling waitpid. Running stores the wait
 * status in status_ when it reaps the child; from then on the pid is not waited for or killed
 * again. WaitForExit and the destructor both go through Running.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::filesystem::path& directory,
                       const std::map<std::string, std::string>& environment,
                       const std::filesystem::path& errors) {
  pid_ = fork();
  // A failed fork leaves -1 here, which Running treats as nothing to wait for.
  if (pid_ != 0) return;
  // The child's own failures exit with codes that the loader's refusal (127) cannot be
  // mistaken for.
  if (!errors.empty()) {
    // The copy dup2 puts on standard error lacks the close-on-exec flag, so it alone outlives
    // execl.
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0 || dup2(file, STDERR_FILENO) < 0) _exit(125);
  }
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  if (chdir(directory.c_str()) != 0) _exit(125);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(126);
}

ProgramRun::~ProgramRun() {
  if (Running()) {
    kill(pid_, SIGKILL);
    // SIGKILL only ends the child; this wait removes its zombie.
    waitpid(pid_, nullptr, 0);
  }
}

bool ProgramRun::Running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  status_ = status;
  return false;
}

std::optional<int> ProgramRun::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (Running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!status_ || !WIFEXITED(*status_)) return std::nullopt;
  return WEXITSTATUS(*status_);
}
