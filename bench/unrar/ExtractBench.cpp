// unrar_bench: extraction speed and memory of libunrar.so against bsdtar and libunarr on
// stored archives that mkrar writes into a temporary folder.
//
//   unrar_bench [--quick] [TEMP-FOLDER]
//
// A ratio is the peer's time divided by ours: above 1.0 we are faster.
//
// Each extraction runs in a child process, so its wall time and peak resident size
// (getrusage of the child) are its own; each is run three times and the fastest counts.
// The CRC check is on, as always. --quick makes the archives ten times smaller.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unarr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RarWriter.h"
#include "unrar.h"

namespace fs = std::filesystem;

namespace {

struct Measure {
  double seconds = 0;
  long peakKb = 0;
  bool ok = false;
};

// Runs `work` in a child (exit code 0 = success), `runs` times; the fastest run counts.
// `cleanup` removes the output after each run; the disk is synced before each, so no run pays
// for the write-back of another's data.
Measure InChild(const std::function<int()>& work, const std::function<void()>& cleanup,
                int runs = 3) {
  Measure best;
  best.seconds = 1e30;
  for (int i = 0; i < runs; ++i) {
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) std::_Exit(work());
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cleanup();
    best.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!best.ok) return best;
    best.seconds = std::min(best.seconds, seconds);
    best.peakKb = std::max(best.peakKb, usage.ru_maxrss);
  }
  return best;
}

int ExtractWithLibrary(const std::string& archive, const std::string& destination) {
  std::string name = archive;
  std::string dest = destination;
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) return 1;
  RARHeaderData header{};
  int failures = 0;
  int code = 0;
  while ((code = RARReadHeader(handle, &header)) == 0) {
    if (RARProcessFile(handle, RAR_EXTRACT, dest.data(), nullptr) != 0) ++failures;
  }
  RARCloseArchive(handle);
  return failures == 0 && code == ERAR_END_ARCHIVE ? 0 : 1;
}

// libunarr reads one volume and checks CRCs; it writes nothing itself, so this writes each
// entry's data as it comes.
int ExtractWithUnarr(const std::string& archive, const std::string& destination) {
  ar_stream* stream = ar_open_file(archive.c_str());
  ar_archive* rar = stream != nullptr ? ar_open_rar_archive(stream) : nullptr;
  if (rar == nullptr) return 1;
  std::vector<char> buffer(1 << 20);
  int failures = 0;
  while (ar_parse_entry(rar)) {
    const fs::path path = fs::path(destination) / ar_entry_get_name(rar);
    fs::create_directories(path.parent_path());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      ++failures;
      continue;
    }
    for (std::size_t left = ar_entry_get_size(rar); left > 0;) {
      const std::size_t n = std::min(left, buffer.size());
      if (!ar_entry_uncompress(rar, buffer.data(), n) ||
          std::fwrite(buffer.data(), 1, n, out) != n) {
        ++failures;
        break;
      }
      left -= n;
    }
    std::fclose(out);
  }
  const bool whole = ar_at_eof(rar);
  ar_close_archive(rar);
  ar_close(stream);
  return failures == 0 && whole ? 0 : 1;
}

int ExtractWithBsdtar(const std::string& archive, const std::string& destination) {
  fs::create_directories(destination);
  if (::chdir(destination.c_str()) != 0) return 1;
  ::execlp("bsdtar", "bsdtar", "-xf", archive.c_str(), static_cast<char*>(nullptr));
  return 127;
}

struct Case {
  std::string label;
  std::string archive;
  bool peersToo;  // bsdtar and libunarr read only single-volume archives from one name
};

void Report(const Case& c, const fs::path& work) {
  const std::string out = (work / "out").string();
  const auto cleanup = [&] { fs::remove_all(out); };
  cleanup();
  const Measure ours = InChild([&] { return ExtractWithLibrary(c.archive, out); }, cleanup);
  std::printf("%-34s libunrar %7.3f s %7ld KB", c.label.c_str(), ours.seconds, ours.peakKb);
  if (!ours.ok) std::printf("  FAILED");
  if (c.peersToo) {
    const Measure bsdtar = InChild([&] { return ExtractWithBsdtar(c.archive, out); }, cleanup);
    std::printf(" | bsdtar %7.3f s %7ld KB ratio %.2f%s", bsdtar.seconds, bsdtar.peakKb,
                bsdtar.seconds / ours.seconds, bsdtar.ok ? "" : " FAILED");
    const Measure unarr = InChild([&] { return ExtractWithUnarr(c.archive, out); }, cleanup);
    std::printf(" | unarr %7.3f s %7ld KB ratio %.2f%s", unarr.seconds, unarr.peakKb,
                unarr.seconds / ours.seconds, unarr.ok ? "" : " FAILED");
  }
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool quick = false;
  fs::path work;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else
      work = argv[i];
  }
  if (work.empty()) {
    std::string pattern = (fs::temp_directory_path() / "unrar-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    work = pattern;
  }
  const std::uint64_t scale = quick ? 10 : 1;
  std::printf("writing archives in %s ...\n", work.c_str());
  std::fflush(stdout);

  std::vector<Case> cases;
  {
    mkrar::Item big;
    big.name = "big.bin";
    big.size = (1ull << 30) / scale;
    mkrar::WriteArchive((work / "big.rar").string(), {big}, {});
    cases.push_back(
        {"stored 1 GB file" + std::string(quick ? " /10" : ""), (work / "big.rar").string(), true});
  }
  {
    std::vector<mkrar::Item> small;
    for (int i = 0; i < 10'000 / static_cast<int>(scale); ++i) {
      mkrar::Item item;
      item.name = "folder" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".txt";
      item.size = 512 + static_cast<std::uint64_t>(i % 16) * 512;
      small.push_back(item);
    }
    mkrar::WriteArchive((work / "small.rar").string(), small, {});
    cases.push_back({"stored 10,000 small files" + std::string(quick ? " /10" : ""),
                     (work / "small.rar").string(), true});
  }
  {
    // A release as they ship: one large file and a few small ones over 50 volumes.
    mkrar::Options options;
    options.naming = mkrar::Naming::Old;
    options.volumeSize = (10ull << 20) / scale;
    mkrar::Item data;
    data.name = "game/data.bin";
    data.size = (500ull << 20) / scale - 200'000;
    std::vector<mkrar::Item> items{data};
    for (int i = 0; i < 20; ++i) {
      mkrar::Item doc;
      doc.name = "game/docs/part" + std::to_string(i) + ".txt";
      doc.size = 10'000;
      items.push_back(doc);
    }
    const auto volumes = mkrar::WriteArchive((work / "disk1.rar").string(), items, options);
    cases.push_back({"500 MB release in " + std::to_string(volumes.size()) + " volumes",
                     volumes.front(), false});
  }

  for (const auto& c : cases) Report(c, work);
  std::error_code error;
  if (argc < 2 || quick) fs::remove_all(work, error);
  return 0;
}
