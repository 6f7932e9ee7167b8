// Decoding time and memory of large RAR 5 archives that mkrar compresses at bench time from
// this machine's own files (text under /usr/share/doc and /usr/share/common-licenses, x86
// ELF files under /usr/lib/x86_64-linux-gnu and /usr/bin, each set in name order, so the
// input is the same from run to run on one machine):
//
//   rar5_lz              100 MB: 50 MB of text and 50 MB of x86 binaries, two files, a 4 MB
//                        dictionary; libunrar against libarchive decoding the same archive,
//                        target 0.5 x libarchive's time
//   rar5_filters         100 MB of x86 binaries with the E8 filter; the same peer and target
//   rar5_big_dictionary  a 1 GB dictionary, a 200 MB stream (the rar5_lz input twice, so half
//                        of it matches 100 MB back); the peak memory our decoding adds to a
//                        fresh process against the stream's size + 32 MB
//
// --quick makes every input a tenth as large. libunrar tests each file (decoded, checksum
// checked, output discarded), libarchive decodes into a buffer and discards it, and the floor
// (bench/floor's extract_floor) reads the unpacked bytes, takes their CRC32 and writes them
// to /dev/shm; the note gives each one's MB/s of unpacked data.
//
// Usage: rar5_decoder_bench [--quick] [--json PATH]   (exit code 1 when a decode fails)
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BenchCase.h"
#include "Compress.h"
#include "DecodeRuns.h"
#include "SyntheticData.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

bool LooksLikeText(const std::string& head) {
  if (head.empty()) return false;
  const auto plain = std::count_if(head.begin(), head.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\n' || u == '\r' || u == '\t' || (u >= 0x20 && u < 0x7F) || u >= 0xA0;
  });
  return head.find('\0') == std::string::npos &&
         static_cast<std::size_t>(plain) * 100 >= 97 * head.size();
}

// `size` bytes of the files below `roots` that `wanted` accepts (given their first bytes),
// in name order, repeated where they are fewer; seeded text where there are none.
std::string Gather(const std::vector<fs::path>& roots,
                   const std::function<bool(const std::string&)>& wanted, std::size_t size) {
  std::vector<fs::path> paths;
  for (const fs::path& root : roots) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_regular_file() && !it->is_symlink()) paths.push_back(it->path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::string out;
  for (const fs::path& path : paths) {
    if (out.size() >= size) break;
    std::ifstream in(path, std::ios::binary);
    std::string head(512, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    if (wanted(head)) out += ReadFile(path);
  }
  if (out.empty()) out = mkrar::synthetic::Text(size, 2027);
  while (out.size() < size) out.append(out, 0, std::min(out.size(), size - out.size()));
  out.resize(size);
  return out;
}

std::string Text(std::size_t size) {
  return Gather({"/usr/share/common-licenses", "/usr/share/doc"}, LooksLikeText, size);
}

std::string X86Binaries(std::size_t size) {
  return Gather(
      {"/usr/lib/x86_64-linux-gnu", "/usr/bin"},
      [](const std::string& head) {
        return head.rfind(
                   "\x7f"
                   "ELF",
                   0) == 0;
      },
      size);
}

struct Input {
  std::vector<std::string> files;
  mkrar::Compression compression;
};

// Writes the archive and the unpacked bytes (for the floor) in a child process, so that the
// memory compressing takes does not stay in this one, where the measuring children would
// find it resident already.
pid_t StartWriting(const std::string& archive, const std::string& unpacked,
                   const std::function<Input()>& make) {
  const pid_t child = fork();
  if (child != 0) return child;
  const Input input = make();
  std::vector<mkrar::Item> items;
  std::ofstream out(unpacked, std::ios::binary);
  for (std::size_t i = 0; i < input.files.size(); ++i) {
    mkrar::Item item;
    item.name = "file" + std::to_string(i) + ".bin";
    item.data = input.files[i];
    out << item.data;
    items.push_back(std::move(item));
  }
  mkrar::Compress(items, input.compression);
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  mkrar::WriteArchive(archive, items, options);
  out.close();
  _exit(out ? 0 : 1);
}

// The bytes libarchive decoded, when every file decoded.
std::optional<std::uint64_t> DecodeWithLibarchive(const std::string& path) {
  archive* reader = archive_read_new();
  archive_read_support_format_rar5(reader);
  bool ok = archive_read_open_filename(reader, path.c_str(), 1 << 20) == ARCHIVE_OK;
  std::uint64_t total = 0;
  std::vector<char> buffer(1 << 20);
  archive_entry* entry = nullptr;
  while (ok && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
    la_ssize_t n = 0;
    while ((n = archive_read_data(reader, buffer.data(), buffer.size())) > 0)
      total += static_cast<std::uint64_t>(n);
    ok = n == 0;
  }
  archive_read_free(reader);
  return ok ? std::optional(total) : std::nullopt;
}

bool RunFloor(const std::string& unpacked, const std::string& output) {
  const pid_t child = fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) ::dup2(null, 1);
    ::execl(EXTRACT_FLOOR, EXTRACT_FLOOR, "stream", unpacked.c_str(), output.c_str(), nullptr);
    _exit(127);
  }
  return bench::ChildSucceeded(child);
}

std::string Rates(std::uint64_t size, double ours, std::optional<double> peer, double floor) {
  char text[160];
  const double mb = static_cast<double>(size) / 1e6;
  if (peer) {
    std::snprintf(text, sizeof text, "; MB/s: ours %.0f, libarchive %.0f, floor %.0f", mb / ours,
                  mb / *peer, mb / floor);
  } else {
    std::snprintf(text, sizeof text, "; MB/s: ours %.0f, floor %.0f", mb / ours, mb / floor);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  const std::size_t half = options.quick ? 5u << 20 : 50u << 20;
  char pattern[] = "/dev/shm/rar5-decoder-bench.XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;

  auto rar5 = [](std::uint64_t dictionary, mkrar::compress::Filter filter) {
    mkrar::Compression compression;
    compression.method = mkrar::Method::Rar5;
    compression.dictionary = dictionary;
    compression.filter = filter;
    return compression;
  };
  struct Case {
    std::string name;
    std::function<Input()> make;
    bool peer;  // libarchive reads it too
  };
  const std::vector<Case> cases = {
      {"rar5_lz",
       [&] {
         return Input{{Text(half), X86Binaries(half)}, rar5(4 << 20, {})};
       },
       true},
      {"rar5_filters",
       [&] {
         return Input{{X86Binaries(2 * half)}, rar5(4 << 20, {mkrar::compress::FilterKind::E8})};
       },
       true},
      {"rar5_big_dictionary",
       [&] {
         std::string once = Text(half) + X86Binaries(half);
         return Input{{once + once}, rar5(std::uint64_t{1} << 30, {})};
       },
       false},
  };
  std::vector<std::string> archives, unpacked;
  std::vector<pid_t> writers;
  for (const Case& c : cases) {
    archives.push_back((folder / (c.name + ".rar")).string());
    unpacked.push_back((folder / (c.name + ".bin")).string());
    writers.push_back(StartWriting(archives.back(), unpacked.back(), c.make));
  }
  bool allOk = true;
  for (pid_t writer : writers) allOk = bench::ChildSucceeded(writer) && allOk;
  if (!allOk) {
    std::fprintf(stderr, "an archive could not be written\n");
    fs::remove_all(folder);
    return 1;
  }
  std::vector<std::uint64_t> sizes;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    sizes.push_back(fs::file_size(unpacked[i]));
    std::printf("%s: %ju bytes packed into %ju\n", cases[i].name.c_str(),
                static_cast<std::uintmax_t>(sizes[i]),
                static_cast<std::uintmax_t>(fs::file_size(archives[i])));
  }
  // Memory before any decode here: this process's allocator would keep pages a child reuses.
  std::vector<long> addedMemory;
  for (std::size_t i = 0; i < cases.size(); ++i)
    addedMemory.push_back(bench::AddedMemoryKilobytes(
        [&] { return bench::TestWithLibunrar(archives[i]) == sizes[i]; }));

  const std::string floorOutput = (folder / "floor.out").string();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string& archive = archives[i];
    const std::uint64_t size = sizes[i];
    bool ok = addedMemory[i] >= 0;
    std::vector<std::function<void()>> contenders{
        [&] { ok = bench::TestWithLibunrar(archive) == size && ok; },
        [&] { ok = RunFloor(unpacked[i], floorOutput) && ok; }};
    if (cases[i].peer)
      contenders.push_back([&] { ok = DecodeWithLibarchive(archive) == size && ok; });
    const auto times = bench::TimesInTurns(
        contenders, [&](std::size_t) { fs::remove(floorOutput); }, options.quick ? 5 : 9);
    bench::CaseResult result;
    result.name = cases[i].name;
    result.floorSeconds = bench::Median(times[1]);
    if (cases[i].peer) {
      result.peer = "libarchive";
      bench::SetPairedTimes(result, times[0], times[2]);
      result.target = 0.5;
      *result.note += Rates(size, result.oursSeconds, result.peerSeconds, *result.floorSeconds);
    } else {
      // Memory against the stream's size and 32 MB.
      result.oursSeconds = bench::Median(times[0]);
      result.ratio =
          static_cast<double>(addedMemory[i]) * 1024 / static_cast<double>(size + (32u << 20));
      result.target = 1.0;
      result.note = "ratio: added peak memory over the stream's size + 32 MB" +
                    Rates(size, result.oursSeconds, std::nullopt, *result.floorSeconds);
    }
    if (addedMemory[i] >= 0) result.oursRssKb = addedMemory[i];
    bench::Report(options, result);
    if (!ok) std::fprintf(stderr, "%s: a decode failed\n", cases[i].name.c_str());
    allOk = allOk && ok;
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return allOk ? 0 : 1;
}
