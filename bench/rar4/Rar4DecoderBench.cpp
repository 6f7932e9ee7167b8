// Decoding time of the large RAR 4 fixtures: libunrar (block reader, our RAR 2.9 decoder,
// CRC check, output discarded) against libunarr (its own reader and decoder, output into a
// buffer), taking turns, medians. Cases rar4_lz and rar4_ppmd, target 0.35 x libunarr's time;
// ours_rss_kb is the peak memory our decoding adds to a fresh process (measured in a child).
// Skipped, with a note, where the fixtures are absent.
//
// Usage: rar4_decoder_bench [--quick] [--json PATH]   (--quick: 3 rounds instead of 5; the
// fixtures have one size; exit code 1 when a decode fails)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchCase.h"
#include "DecodeRuns.h"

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

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  const int rounds = options.quick ? 3 : 9;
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
    const long added =
        bench::AddedMemoryKilobytes([&] { return bench::TestWithLibunrar(path).has_value(); });
    const long base = bench::AddedMemoryKilobytes(
        [] { return bench::TestWithLibunrar(PathOf(kStoredArchive)).has_value(); });
    bool ok = true;
    const auto times =
        bench::TimesInTurns({[&] { ok = bench::TestWithLibunrar(path) == fixture.size && ok; },
                             [&] { ok = bench::DecodeWithLibunarr(path) == fixture.size && ok; }},
                            nullptr, rounds);
    bench::SetPairedTimes(result, times[0], times[1]);
    if (added >= 0) result.oursRssKb = base >= 0 ? added - base : added;
    if (!ok) result.note = "a decode failed";
    bench::Report(options, result);
    std::fflush(stdout);
    allOk = allOk && ok;
  }
  return allOk ? 0 : 1;
}
