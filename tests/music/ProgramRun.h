// The real executable, started in a directory of the test's choosing with extra environment,
// and ended by the test (or killed when the test leaves it running).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class ProgramRun {
 public:
  // `errors`, when given, receives the program's standard error.
  ProgramRun(const std::filesystem::path& program, const std::filesystem::path& directory,
             const std::map<std::string, std::string>& environment,
             const std::filesystem::path& errors = {});
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // The exit code once the program has ended normally within `timeout`; nothing if it still
  // runs or was ended by a signal.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  int pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};
