// Decoding time of the large RAR 4 fixtures: libunrar (block reader, our RAR 2.9 decoder,
// CRC check, output discarded) against libunarr (its own reader and decoder, output into a
// buffer), taking turns, medians. Cases rar4_lz and rar4_ppmd, target 0.35 x libunarr's time;
// ours_rss_kb is the peak memory our decoding adds to a fresh process (measured in a child).
// Skipped, with a note, where the fixtures are absent.
//
// Usage: rar4_decoder_bench [--quick] [--json PATH]   (--quick: 3 rounds instead of 5; the
// fixtures have one size; exit code 1 when a decode fails)
#include <sys/wait.h>
#include <unarr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchCase.h"
#include "unrar.h"

namespace {

struct Fixture {
  const char* caseName;
  const char* file;
  std::uint64_t size;
};
const Fixture kFixtures[] = {
    {"rar4_lz", "rar4_multi_lzss_blocks.rar", 20131111},
    {"rar4_ppmd", "rar4_ppmd_lzss_conversion.rar", 241647978},
};
const Fixture kStoredArchive{"", "rar4_stored.rar", 60};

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
  const bench::Options options = bench::ParseOptions(argc, argv);
  const int rounds = options.quick ? 3 : 5;
  bool allOk = true;
  for (const Fixture& fixture : kFixtures) {
    bench::CaseResult result;
    result.name = fixture.caseName;
    result.peer = "libunarr";
    result.target = 0.35;
    const std::string path = PathOf(fixture);
    if (access(path.c_str(), R_OK) != 0) {
      result.note = std::string("skipped: no fixture ") + fixture.file;
      bench::Report(options, result);
      continue;
    }
    // Memory first: once this process has decoded, its allocator keeps pages a child would
    // reuse. What the library needs without a decoder (the stored archive's run) is left out.
    const long added = AddedMemoryKilobytes(path);
    const long base = AddedMemoryKilobytes(PathOf(kStoredArchive));
    bool ok = true;
    const auto medians =
        bench::TakeTurns({[&] {
                            total = 0;
                            ok = DecodeWithLibunrar(path) && total == fixture.size && ok;
                          },
                          [&] { ok = DecodeWithLibunarr(path) && ok; }},
                         nullptr, rounds);
    result.oursSeconds = medians[0];
    result.peerSeconds = medians[1];
    result.ratio = medians[0] / medians[1];
    if (added >= 0) result.oursRssKb = base >= 0 ? added - base : added;
    if (!ok) result.note = "a decode failed";
    bench::Report(options, result);
    std::fflush(stdout);
    allOk = allOk && ok;
  }
  return allOk ? 0 : 1;
}
