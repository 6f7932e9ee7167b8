// Decoding time of the large RAR 4 fixtures: libunrar (block reader, our RAR 2.9 decoder,
// CRC check, output discarded) against libunarr (its own reader and decoder, output into a
// buffer), interleaved in one run, median of several rounds. Then the memory our decoding
// adds to a process, measured in a child process of its own.
//
// Usage: rar4_decoder_bench [rounds]     (prints a table; exit code 1 when a decode fails)
#include <sys/wait.h>
#include <unarr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unrar.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
  const char* file;
  std::uint64_t size;
};
const Fixture kFixtures[] = {
    {"rar4_multi_lzss_blocks.rar", 20131111},
    {"rar4_ppmd_lzss_conversion.rar", 241647978},
};
const Fixture kStoredArchive{"rar4_stored.rar", 60};

std::string PathOf(const Fixture& fixture) {
  return std::string(INSTALL_FIXTURES_DIR) + "/rar/" + fixture.file;
}

// Tests (decodes and checks) every file through libunrar; returns the bytes reported.
std::uint64_t total = 0;
int CountBlock(unsigned char*, int size) {
  total += static_cast<std::uint64_t>(size);
  return 1;
}

bool DecodeWithLibunrar(const std::string& path) {
  RAROpenArchiveData open{};
  open.ArcName = const_cast<char*>(path.c_str());
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) return false;
  bool ok = open.OpenResult == 0;
  RARSetProcessDataProc(handle, CountBlock);
  RARHeaderData header{};
  while (ok && RARReadHeader(handle, &header) == 0) {
    ok = RARProcessFile(handle, RAR_TEST, nullptr, nullptr) == 0;
  }
  RARCloseArchive(handle);
  return ok;
}

bool DecodeWithLibunarr(const std::string& path) {
  ar_stream* stream = ar_open_file(path.c_str());
  if (stream == nullptr) return false;
  ar_archive* archive = ar_open_rar_archive(stream);
  bool ok = archive != nullptr;
  std::vector<unsigned char> buffer(1 << 20);
  while (ok && ar_parse_entry(archive)) {
    for (std::size_t left = ar_entry_get_size(archive); ok && left != 0;) {
      const std::size_t piece = std::min(left, buffer.size());
      ok = ar_entry_uncompress(archive, buffer.data(), piece);
      left -= piece;
    }
  }
  if (archive != nullptr) ar_close_archive(archive);
  ar_close(stream);
  return ok;
}

double Seconds(bool (*decode)(const std::string&), const std::string& path, bool& ok) {
  const auto start = Clock::now();
  ok = decode(path) && ok;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0)
      return std::strtol(line.c_str() + std::string(field).size(), nullptr, 10);
  }
  return -1;
}

// The peak resident memory a libunrar decode adds to a fresh process, in kB.
long AddedMemoryKilobytes(const std::string& path) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const long before = StatusKilobytes("VmRSS:");
    const bool ok = DecodeWithLibunrar(path);
    const long added = ok ? StatusKilobytes("VmHWM:") - before : -1;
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

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  // Memory first: once this process has decoded, its allocator keeps pages a child would reuse.
  // The stored archive's run gives what the library needs besides a decoder (its buffers and
  // code); the difference is the decoder's share: its window, a PPMd model's touched pages.
  const long libraryBase = AddedMemoryKilobytes(PathOf(kStoredArchive));
  std::vector<long> addedMemory;
  for (const Fixture& fixture : kFixtures)
    addedMemory.push_back(AddedMemoryKilobytes(PathOf(fixture)));
  std::printf("library without a decoder (%s): %ld kB\n", kStoredArchive.file, libraryBase);
  bool allOk = true;
  std::printf("%-32s %12s %12s %10s %8s %14s %14s\n", "fixture", "libunrar s", "libunarr s",
              "MB/s ours", "ratio", "added memory", "decoder's");
  for (std::size_t i = 0; i < std::size(kFixtures); ++i) {
    const Fixture& fixture = kFixtures[i];
    const std::string path = PathOf(fixture);
    if (access(path.c_str(), R_OK) != 0) {
      std::printf("%-32s missing\n", fixture.file);
      continue;
    }
    std::vector<double> ours, peer;
    bool ok = true;
    for (int round = 0; round < rounds; ++round) {
      total = 0;
      ours.push_back(Seconds(DecodeWithLibunrar, path, ok));
      ok = ok && total == fixture.size;
      peer.push_back(Seconds(DecodeWithLibunarr, path, ok));
    }
    const double ourTime = Median(ours);
    const double peerTime = Median(peer);
    std::printf("%-32s %12.3f %12.3f %10.0f %8.2f %11ld kB %11ld kB%s\n", fixture.file, ourTime,
                peerTime, static_cast<double>(fixture.size) / 1e6 / ourTime, ourTime / peerTime,
                addedMemory[i], addedMemory[i] - libraryBase, ok ? "" : "  DECODE FAILED");
    allOk = allOk && ok;
  }
  return allOk ? 0 : 1;
}
