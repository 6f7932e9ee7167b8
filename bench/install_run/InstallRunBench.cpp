// install_run_bench: a whole installation through the installer window against the same
// extraction through TRAR without a window, both in this process, on a stored archive of many
// small files that mkrar writes: once on tmpfs (/dev/shm) and once on disk (the temporary
// folder).
//
//   install_run_bench [--quick] [--json PATH]
//
// The window runs on Qt's offscreen platform, shown, with every per-file event repainting
// and letting messages through as in a real installation; the music is left out (it plays on
// a thread of its own). The two take turns, each run into an empty target after a sync. The
// records give the median of the rounds' ratios, window against TRAR (target: at most 1.10),
// with their quartiles in the note; the printed line also gives the time spent in the
// window's per-file handlers, from one more run of the window with them timed, a figure that
// the disk's noise does not blur.
#include <unistd.h>

#include <QtGlobal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BenchCase.h"
#include "RarWriter.h"
#include "Unit1.h"
#include "Unit2.h"
#include "os/ModuleFileName.h"
#include "vcl/Forms.h"

namespace fs = std::filesystem;

namespace {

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

std::size_t FilesUnder(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

// A folder of the run on one medium: the archive and the target, removed at the end.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& medium) {
    std::string pattern = (medium / "install-run-bench.XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~WorkFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Times a per-file handler of the window, adding to `total`.
template <class Handler>
Handler Timed(Handler handler, double& total) {
  return [handler, &total](auto... arguments) {
    const auto start = std::chrono::steady_clock::now();
    handler(arguments...);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
}

// Seconds spent in the window's two per-file handlers during one run. The timing is a cost of
// its own (four clock readings and two more calls per file), so the timed turns run without it.
double SecondsInHandlers(const std::function<void()>& run) {
  TRAR& rar = *Form1->RAR1;
  const TFileBeingExtracted extracting = rar.OnExtracting;
  const TFileExtracted extract = rar.OnExtract;
  double total = 0;
  rar.OnExtracting = Timed(extracting, total);
  rar.OnExtract = Timed(extract, total);
  run();
  rar.OnExtracting = extracting;
  rar.OnExtract = extract;
  return total;
}

// One case: the window and TRAR alone in turns on the medium; false when a run failed.
bool RunCase(const bench::Options& options, const std::string& name, const fs::path& medium,
             int files) {
  const WorkFolder work(medium);
  if (work.Path().empty()) {
    std::fprintf(stderr, "%s: cannot make a folder in %s\n", name.c_str(), medium.c_str());
    return false;
  }
  const fs::path archive = work.Path() / "release.rar";
  const fs::path target = work.Path() / "target";
  mkrar::WriteArchive(archive.string(), SmallFiles(files), {});
  // The Install button looks for the archive beside the executable, by the name that the
  // release description gave.
  ArchiveFileName = fs::relative(archive, fs::path(os::GetModuleFileName()).parent_path()).string();

  bool ok = true;
  const auto throughWindow = [&] {
    Form1->Label2->OnClick(Form1->Label2);
    Form1->DirectoryListBox1->SetDirectory(target.string());
    Form1->Button2->Click();
    vcl::Application->ProcessMessages();
    ok = ok && Form1->Statuslabel->Caption() == "Installation complete";
  };
  const std::vector<std::function<void()>> contenders = {
      throughWindow,
      [&] {
        TRAR rar(nullptr);
        rar.SetArchiveName(archive.string());
        rar.SetTargetDir(target.string());
        ok = rar.Extract() && ok;
      },
  };
  auto prepare = [&](std::size_t) {
    if (fs::exists(target)) ok = ok && FilesUnder(target) == static_cast<std::size_t>(files);
    fs::remove_all(target);
    fs::create_directory(target);
  };
  // The window's share is a few per cent, less than the spread of single runs on a busy
  // machine: so many rounds, and the ratio as the median of the rounds' own ratios.
  const int rounds = options.quick ? 5 : 15;
  const auto times = bench::TimesInTurns(contenders, prepare, rounds);
  prepare(0);
  const double inHandlers = SecondsInHandlers(throughWindow);
  prepare(0);
  fs::remove_all(target);

  bench::CaseResult result;
  result.name = name;
  result.peer = "TRAR alone";
  bench::SetPairedTimes(result, times[0], times[1]);
  result.target = 1.10;
  std::printf(
      "%s: %d files, window %.3f s, TRAR alone %.3f s, ratio %.3f (target at most "
      "1.10; %s); in the handlers %.1f ms a run (%.1f %% of TRAR's)%s\n",
      name.c_str(), files, result.oursSeconds, *result.peerSeconds, result.ratio,
      result.note->c_str(), inHandlers * 1e3, inHandlers / *result.peerSeconds * 100,
      ok ? "" : "  FAILED");
  if (ok) bench::Report(options, result);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  const int files = options.quick ? 2'000 : 10'000;

  // The release description names no archive yet: each case sets the name of its own.
  const WorkFolder release(fs::temp_directory_path());
  std::ofstream(release.Path() / "install.ini", std::ios::binary)
      << "[TITLE]\r\nBench\r\n[DESCRIPTION]\r\n[FILENAME]\r\nnone.rar\r\n";
  fs::current_path(release.Path());

  qputenv("QT_QPA_PLATFORM", "offscreen");
  vcl::Application->Initialize(argc, argv);
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);
  Form1->Show();
  vcl::Application->ProcessMessages();

  bool ok = RunCase(options, "install_through_window_tmpfs", "/dev/shm", files);
  ok = RunCase(options, "install_through_window_disk", fs::temp_directory_path(), files) && ok;

  delete Form2;
  delete Form1;
  fs::current_path(fs::temp_directory_path());
  return ok ? 0 : 1;
}
