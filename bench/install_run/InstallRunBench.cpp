// install_run_bench: a whole installation through the installer window against the same
// extraction through TRAR without a window, and bsdtar's, on a stored archive of many small
// files that mkrar writes into a temporary folder.
//
//   install_run_bench [--files N] [--runs R] [TEMP-FOLDER]
//
// The window runs on Qt's offscreen platform, shown, with every per-file event repainting
// and letting messages through as in a real installation; the music is left out (it plays on
// a thread of its own). The three ways take turns, each run into an empty target after a
// sync, each round starting with another; the table gives the fastest and the median run
// of each, the window's median against TRAR's (the goal: at most 1.10) and, as a figure
// that the disk's noise does not blur, the time spent in the window's per-file handlers.
#include <sys/wait.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "RarWriter.h"
#include "Unit1.h"
#include "Unit2.h"
#include "os/ModuleFileName.h"
#include "vcl/Forms.h"

namespace fs = std::filesystem;

namespace {

struct Way {
  const char* name;
  std::function<bool()> run;
  std::vector<double> seconds{};
  bool ok = true;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Files of 100 to 4,000 bytes in 100 folders, as a release of many small files has them.
std::vector<mkrar::Item> SmallFiles(int count) {
  std::vector<mkrar::Item> items;
  for (int i = 0; i < count; ++i) {
    mkrar::Item item;
    item.name = "folder" + std::to_string(i % 100) + "/file" + std::to_string(i) + ".dat";
    item.size = 100 + (i * 7919) % 3900;
    items.push_back(std::move(item));
  }
  return items;
}

bool Bsdtar(const fs::path& archive, const fs::path& target) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(target.c_str()) != 0) std::_Exit(127);
    ::execlp("bsdtar", "bsdtar", "-xf", archive.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::size_t FilesUnder(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  int files = 10'000;
  int runs = 9;
  fs::path temp = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument == "--files" && i + 1 < argc)
      files = std::atoi(argv[++i]);
    else if (argument == "--runs" && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else
      temp = argument;
  }
  if (files <= 0 || runs <= 0) {
    std::fprintf(stderr, "usage: install_run_bench [--files N] [--runs R] [TEMP-FOLDER]\n");
    return 2;
  }

  std::string pattern = (temp / "install-run-bench.XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path work = pattern;
  const fs::path archive = work / "release.rar";
  const fs::path target = work / "target";
  mkrar::WriteArchive(archive.string(), SmallFiles(files), {});

  // The archive is looked up beside the executable: the description names it from there.
  const fs::path programDirectory = fs::path(os::GetModuleFileName()).parent_path();
  std::ofstream(work / "install.ini", std::ios::binary)
      << "[TITLE]\r\nBench\r\n[DESCRIPTION]\r\n[FILENAME]\r\n"
      << fs::relative(archive, programDirectory).string() << "\r\n";
  fs::current_path(work);

  qputenv("QT_QPA_PLATFORM", "offscreen");
  vcl::Application->Initialize(argc, argv);
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);
  Form1->Show();
  vcl::Application->ProcessMessages();

  // The window's own share: the time spent in its two per-file handlers.
  double inHandlers = 0;
  auto timed = [&inHandlers](auto handler) {
    return [&inHandlers, handler](auto... arguments) {
      const auto start = std::chrono::steady_clock::now();
      handler(arguments...);
      inHandlers += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
  };
  Form1->RAR1->OnExtracting = timed(Form1->RAR1->OnExtracting);
  Form1->RAR1->OnExtract = timed(Form1->RAR1->OnExtract);

  std::vector<Way> ways = {
      {"window (TForm1, Install button)",
       [&] {
         Form1->Label2->OnClick(Form1->Label2);
         Form1->DirectoryListBox1->SetDirectory(target.string());
         Form1->Button2->Click();
         vcl::Application->ProcessMessages();
         return Form1->Statuslabel->Caption() == "Installation complete";
       }},
      {"TRAR without a window",
       [&] {
         TRAR rar(nullptr);
         rar.SetArchiveName(archive.string());
         rar.SetTargetDir(target.string());
         return rar.Extract();
       }},
      {"bsdtar -xf", [&] { return Bsdtar(archive, target); }},
  };

  // Each round starts with another way, so that none profits from its place.
  for (int run = 0; run < runs; ++run)
    for (std::size_t turn = 0; turn < ways.size(); ++turn) {
      Way& way = ways[(run + turn) % ways.size()];
      fs::remove_all(target);
      fs::create_directory(target);
      ::sync();
      const auto start = std::chrono::steady_clock::now();
      const bool ok = way.run();
      way.seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      way.ok = way.ok && ok && FilesUnder(target) == static_cast<std::size_t>(files);
    }

  auto fastest = [](const Way& way) {
    return *std::min_element(way.seconds.begin(), way.seconds.end());
  };
  std::printf("%d stored files, %.1f MB archive, %d runs each\n", files,
              static_cast<double>(fs::file_size(archive)) / 1e6, runs);
  std::printf("%-34s %10s %10s\n", "", "fastest", "median");
  for (const Way& way : ways)
    std::printf("%-34s %8.3f s %8.3f s%s\n", way.name, fastest(way), Median(way.seconds),
                way.ok ? "" : "  FAILED");
  const double ratio = Median(ways[0].seconds) / Median(ways[1].seconds);
  std::printf("window / TRAR: medians %.3f, fastest %.3f (goal: at most 1.10)\n", ratio,
              fastest(ways[0]) / fastest(ways[1]));
  std::printf("in the window's per-file handlers: %.1f ms per run (%.1f %% of TRAR's median)\n",
              inHandlers / runs * 1e3, inHandlers / runs / Median(ways[1].seconds) * 100);

  delete Form2;
  delete Form1;
  fs::current_path(temp);
  fs::remove_all(work);
  return ways[0].ok && ways[1].ok ? 0 : 1;
}
