// unrar_bench: whole-process extraction of stored archives that mkrar writes on tmpfs, by
// libunrar.so (unrar_client) against a peer and against the floor (extract_floor), the
// contenders taking turns. Cases:
//   stored_1gb          one stored 1 GB file; peer libunarr, target 1.15 x the floor
//   small_files_10k     10,000 files of 4 KB; peer bsdtar, target 1.15 x the floor
//   small_files_100k    100,000 files of 1 KB; peer bsdtar, target 1.15 x the floor
//   small_files_per_file  our time per file at 100k over that at 10k; target 1.10
//   tiny_archive        a stored archive of one 60-byte file; peer libunarr, 1.2 x its time
// Every run is a fresh process into a fresh empty folder; ours_rss_kb is the peak resident
// size our process reports. --quick makes the archives ten times smaller.
//
//   unrar_bench [--quick] [--json PATH] [--work FOLDER] [--case NAME]
// (default FOLDER: /dev/shm; --case runs that case alone, small_files_per_file excepted)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BenchCase.h"
#include "RarWriter.h"

namespace fs = std::filesystem;

namespace {

// Runs `argv` as a child process; false unless it exits with 0. `peakKb` gets the largest
// "peak_rss_kb N" the child printed (unrar_client does; the others' output is read and
// dropped).
bool RunProcess(const std::vector<std::string>& argv, long& peakKb) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return false;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  if (const std::size_t at = output.find("peak_rss_kb "); at != std::string::npos) {
    peakKb = std::max(peakKb, std::atol(output.c_str() + at + 12));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Contender {
  std::string name;
  std::vector<std::string> argv;  // "OUT" at the start of one stands for the output folder
};

struct Timed {
  std::vector<double> seconds;  // median per contender
  long oursPeakKb = 0;
  bool ok = true;
};

Timed Race(const std::vector<Contender>& contenders, const fs::path& out, int rounds) {
  Timed timed;
  std::vector<std::function<void()>> runs;
  for (std::size_t i = 0; i < contenders.size(); ++i) {
    runs.push_back([&, i] {
      std::vector<std::string> argv = contenders[i].argv;
      for (auto& arg : argv) {
        if (arg.rfind("OUT", 0) == 0) arg = out.string() + arg.substr(3);
      }
      long peakKb = 0;
      if (!RunProcess(argv, peakKb)) {
        std::fprintf(stderr, "%s failed\n", contenders[i].name.c_str());
        timed.ok = false;
      }
      if (i == 0) timed.oursPeakKb = std::max(timed.oursPeakKb, peakKb);
    });
  }
  timed.seconds = bench::TakeTurns(
      runs,
      [&](std::size_t) {
        fs::remove_all(out);
        fs::create_directories(out);
      },
      rounds);
  fs::remove_all(out);
  return timed;
}

bench::CaseResult Result(const std::string& name, const Timed& timed, const std::string& peer,
                         bool againstFloor, double target) {
  bench::CaseResult result;
  result.name = name;
  result.oursSeconds = timed.seconds[0];
  result.peer = peer;
  result.peerSeconds = timed.seconds[1];
  if (againstFloor) result.floorSeconds = timed.seconds[2];
  result.ratio = timed.seconds[0] / (againstFloor ? timed.seconds[2] : timed.seconds[1]);
  result.target = target;
  result.oursRssKb = timed.oursPeakKb;
  if (!timed.ok) result.note = "a run failed";
  return result;
}

bench::CaseResult StoredLarge(const fs::path& work, std::uint64_t size, int rounds) {
  mkrar::Item big;
  big.name = "big.bin";
  big.size = size;
  const std::string archive = (work / "big.rar").string();
  mkrar::WriteArchive(archive, {big}, {});
  const Timed timed = Race({{"ours", {UNRAR_CLIENT, archive, "OUT"}},
                            {"libunarr", {UNARR_CLIENT, archive, "OUT"}},
                            {"floor", {EXTRACT_FLOOR, "stream", archive, "OUT/big.bin"}}},
                           work / "out", rounds);
  fs::remove(archive);
  return Result("stored_1gb", timed, "libunarr", true, 1.15);
}

bench::CaseResult SmallFiles(const std::string& name, const fs::path& work, int count,
                             std::uint64_t size, int rounds) {
  std::vector<mkrar::Item> items;
  const fs::path data = work / "files.data";
  const fs::path list = work / "files.list";
  {
    std::ofstream dataOut(data, std::ios::binary);
    std::ofstream listOut(list);
    std::vector<std::uint8_t> bytes(size);
    for (int i = 0; i < count; ++i) {
      mkrar::Item item;
      item.name = "folder" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".txt";
      item.size = size;
      item.ReadData(0, bytes.data(), bytes.size());
      dataOut.write(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<std::streamsize>(bytes.size()));
      listOut << size << ' ' << item.name << '\n';
      items.push_back(std::move(item));
    }
  }
  const std::string archive = (work / "small.rar").string();
  mkrar::WriteArchive(archive, items, {});
  const Timed timed =
      Race({{"ours", {UNRAR_CLIENT, archive, "OUT"}},
            {"bsdtar", {"bsdtar", "-xf", archive, "-C", "OUT"}},
            {"floor", {EXTRACT_FLOOR, "files", data.string(), list.string(), "OUT"}}},
           work / "out", rounds);
  fs::remove(archive);
  fs::remove(data);
  fs::remove(list);
  return Result(name, timed, "bsdtar", true, 1.15);
}

bench::CaseResult Tiny(const fs::path& work, int rounds) {
  const std::string archive = (work / "tiny.rar").string();
  mkrar::WriteArchive(archive, {[] {
                        mkrar::Item item;
                        item.name = "tiny.txt";
                        item.data = std::string(60, 't');
                        return item;
                      }()},
                      {});
  const Timed timed =
      Race({{"ours", {UNRAR_CLIENT, archive, "OUT"}}, {"libunarr", {UNARR_CLIENT, archive, "OUT"}}},
           work / "out", rounds);
  fs::remove(archive);
  return Result("tiny_archive", timed, "libunarr", false, 1.2);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
  std::string only;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--work") == 0) base = argv[i + 1];
    if (std::strcmp(argv[i], "--case") == 0) only = argv[i + 1];
  }
  const auto wanted = [&](const char* name) { return only.empty() || only == name; };
  std::string pattern = (base / "unrar-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path work = pattern;
  const int scale = options.quick ? 10 : 1;
  std::printf("archives in %s%s\n", work.c_str(), options.quick ? " (quick: a tenth)" : "");
  std::fflush(stdout);

  bool ok = true;
  const auto report = [&](const bench::CaseResult& result) {
    bench::Report(options, result);
    std::fflush(stdout);
    ok = ok && !result.note;
  };
  if (wanted("stored_1gb")) report(StoredLarge(work, (1ull << 30) / scale, 5));
  std::optional<bench::CaseResult> tenK, hundredK;
  if (wanted("small_files_10k")) {
    tenK = SmallFiles("small_files_10k", work, 10'000 / scale, 4096, 5);
    report(*tenK);
  }
  if (wanted("small_files_100k")) {
    hundredK = SmallFiles("small_files_100k", work, 100'000 / scale, 1024, 5);
    report(*hundredK);
  }
  if (tenK && hundredK) {
    bench::CaseResult perFile;
    perFile.name = "small_files_per_file";
    perFile.oursSeconds = hundredK->oursSeconds / (100'000 / scale);
    perFile.ratio = perFile.oursSeconds / (tenK->oursSeconds / (10'000 / scale));
    perFile.target = 1.10;
    perFile.note = "ours per file at 100k / per file at 10k";
    bench::Report(options, perFile);
  }
  if (wanted("tiny_archive")) report(Tiny(work, 41));
  std::error_code error;
  fs::remove_all(work, error);
  return ok ? 0 : 1;
}
