// The decoding runs the decoder benchmarks share: every file of an archive tested through
// libunrar (decoded, checksum checked, output discarded) or decoded by libunarr (its own
// reader and decoder, output into a buffer), and the peak memory a run adds to a fresh
// process. A program that includes this links libunrar.so and libunarr.
#pragma once

#include <sys/wait.h>
#include <unarr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "unrar.h"

namespace bench {

// The bytes that RAR_TEST handed to the data callback, when every file tested right.
inline std::optional<std::uint64_t> TestWithLibunrar(const std::string& path) {
  static std::uint64_t reported;
  reported = 0;
  RAROpenArchiveData open{};
  open.ArcName = const_cast<char*>(path.c_str());
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) return std::nullopt;
  bool ok = open.OpenResult == ERAR_SUCCESS;
  RARSetProcessDataProc(handle, [](unsigned char*, int size) {
    reported += static_cast<std::uint64_t>(size);
    return 1;
  });
  RARHeaderData header{};
  while (ok && RARReadHeader(handle, &header) == ERAR_SUCCESS) {
    ok = RARProcessFile(handle, RAR_TEST, nullptr, nullptr) == ERAR_SUCCESS;
  }
  RARCloseArchive(handle);
  return ok ? std::optional(reported) : std::nullopt;
}

// The bytes libunarr decoded, when every file decoded.
inline std::optional<std::uint64_t> DecodeWithLibunarr(const std::string& path) {
  ar_stream* stream = ar_open_file(path.c_str());
  if (stream == nullptr) return std::nullopt;
  ar_archive* archive = ar_open_rar_archive(stream);
  bool ok = archive != nullptr;
  std::uint64_t total = 0;
  std::vector<unsigned char> buffer(1 << 20);
  while (ok && ar_parse_entry(archive)) {
    for (std::size_t left = ar_entry_get_size(archive); ok && left != 0;) {
      const std::size_t piece = std::min(left, buffer.size());
      ok = ar_entry_uncompress(archive, buffer.data(), piece);
      left -= piece;
      total += piece;
    }
  }
  if (archive != nullptr) ar_close_archive(archive);
  ar_close(stream);
  return ok ? std::optional(total) : std::nullopt;
}

inline long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
  }
  return -1;
}

// Waits for `child`; true when it exited with 0.
inline bool ChildSucceeded(pid_t child) {
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// The peak resident memory `run` adds to a fresh child process, in kB; -1 when it fails.
// Measure before this process decodes anything: its allocator keeps pages a child reuses.
inline long AddedMemoryKilobytes(const std::function<bool()>& run) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const long before = StatusKilobytes("VmRSS:");
    const long added = run() ? StatusKilobytes("VmHWM:") - before : -1;
    (void)!write(pipeEnds[1], &added, sizeof added);
    _exit(0);
  }
  close(pipeEnds[1]);
  long added = -1;
  if (read(pipeEnds[0], &added, sizeof added) != sizeof added) added = -1;
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return added;
}

}  // namespace bench
