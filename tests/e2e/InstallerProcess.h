// The real executable started as a user would start it, in a current directory of the
// test's choosing; killed at the end of the test if it still runs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class InstallerProcess {
 public:
  // `environment` adds or replaces variables ("NAME=value"; "NAME" alone removes one);
  // `standardError`, where given, receives what the program writes there.
  InstallerProcess(const std::filesystem::path& executable,
                   const std::filesystem::path& currentDirectory,
                   const std::vector<std::string>& environment = {},
                   const std::filesystem::path& standardError = {});
  ~InstallerProcess();
  InstallerProcess(const InstallerProcess&) = delete;
  InstallerProcess& operator=(const InstallerProcess&) = delete;

  // The exit code once the process has ended within `timeout`; nothing if it still runs
  // (or was ended by a signal).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The executable under test and the sample release's folder, as the build knows them.
std::filesystem::path InstallerExecutable();
std::filesystem::path SampleFolder();
