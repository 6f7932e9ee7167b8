// Decoding time of large RAR 2.0 and RAR 2.9 LZ archives that mkrar writes from seeded data
// (100 MB, 10 MB with --quick): libunrar (block reader, our decoder, CRC check, output
// discarded) against libunarr (its reader and decoder, output into a buffer), taking turns.
// Then the peak memory our decoding adds to a fresh process, measured in a child.
//
// Usage: old_methods_bench [--quick] [--json PATH]   (exit code 1 when a decode fails)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCase.h"
#include "Compress.h"
#include "DecodeRuns.h"
#include "SyntheticData.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  mkrar::Method method;
};
constexpr Case kCases[] = {{"rar20_lz", mkrar::Method::Rar20}, {"rar29_lz", mkrar::Method::Rar29}};
constexpr double kTarget = 0.5;  // our time over libunarr's, at most

// Writes a one-file archive of `size` seeded bytes at `path`, in a child process: the memory
// that compressing takes must not stay in this one, where the measuring children would
// find it resident already. True when the archive was written.
bool WriteArchive(const std::string& path, const Case& c, std::size_t size) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<mkrar::Item> items(1);
    items[0].name = "data.bin";
    items[0].data = mkrar::synthetic::MixedData(size, 2026);
    mkrar::Compress(items, {c.method, 0, false});
    mkrar::WriteArchive(path, items, {});
    _exit(0);
  }
  return bench::ChildSucceeded(child);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  const std::size_t size = options.quick ? 10u << 20 : 100u << 20;
  char pattern[] = "/tmp/old-methods-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;

  std::vector<std::string> archives;
  for (const Case& c : kCases) {
    archives.push_back((folder / (std::string(c.name) + ".rar")).string());
    if (!WriteArchive(archives.back(), c, size)) return 1;
    std::printf("%s: %zu bytes packed into %ju\n", c.name, size,
                static_cast<std::uintmax_t>(fs::file_size(archives.back())));
  }
  // Memory before any decode here: this process's allocator would keep pages a child reuses.
  std::vector<long> addedMemory;
  for (const std::string& archive : archives)
    addedMemory.push_back(bench::AddedMemoryKilobytes(
        [&] { return bench::TestWithLibunrar(archive) == std::uint64_t{size}; }));

  bool allOk = true;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const std::string& archive = archives[i];
    bool ok = addedMemory[i] >= 0;
    const auto times =
        bench::TimesInTurns({[&] { ok = bench::TestWithLibunrar(archive) == size && ok; },
                             [&] { ok = bench::DecodeWithLibunarr(archive) == size && ok; }},
                            nullptr, options.quick ? 5 : 9);
    bench::CaseResult result;
    result.name = kCases[i].name;
    result.peer = "libunarr";
    bench::SetPairedTimes(result, times[0], times[1]);
    result.target = kTarget;
    if (addedMemory[i] >= 0) result.oursRssKb = addedMemory[i];
    bench::Report(options, result);
    if (!ok) std::fprintf(stderr, "%s: a decode failed\n", kCases[i].name);
    allOk = allOk && ok;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return allOk ? 0 : 1;
}
