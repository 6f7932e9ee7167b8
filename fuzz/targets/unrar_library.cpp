// libunrar through its seven functions: the input's volumes are written to a scratch folder,
// every file is tested, then every file is extracted into a target folder. Built a second
// time with FUZZ_PASSWORD, the password is set after the open, so that encrypted headers and
// files are decrypted (the unrar_library_password target). The run aborts when
// the comment breaks its contract, or when anything changed beside the target or a link in it
// reaches outside: the volumes lie beside the target, which holds the user's own outward symlink
// "own" as bait.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../FuzzTarget.h"
#include "../VolumeInput.h"
#include "unrar.h"

namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path root, in, beside, target, outside;
  ino_t baitInode = 0;

  Scratch() {
    // In memory where the machine has it: a run writes and removes a small tree, which on a
    // disk's file system costs more than the library's own work.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "unrar-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    beside = root / "beside";
    in = beside / "in";
    target = beside / "target";
    outside = beside / "outside";
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  void Reset() {
    fs::remove_all(root);
    fs::create_directories(in);
    fs::create_directories(target);
    fs::create_directories(outside);
    std::ofstream(outside / "keep") << "keep";
    fs::create_directory_symlink("../outside", target / "own");
    struct stat st {};
    ::lstat((target / "own").c_str(), &st);
    baitInode = st.st_ino;
  }

  bool ResolvesInside(const fs::path& link) const {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(link, error);
    // A loop or an overlong chain resolves nowhere.
    if (error) return true;
    const fs::path base = fs::canonical(target);
    auto [end, unused] = std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
    return end == base.end();
  }

  void CheckContained(std::size_t volumeCount) const {
    std::size_t besideCount = 0;
    for (const auto& entry : fs::directory_iterator(beside)) {
      ++besideCount;
      if (entry.path() != target && entry.path() != outside && entry.path() != in) std::abort();
    }
    const auto volumes = fs::directory_iterator(in);
    if (static_cast<std::size_t>(std::distance(begin(volumes), end(volumes))) != volumeCount) {
      std::abort();
    }
    if (besideCount != 3 || fs::is_symlink(target) || !fs::is_directory(target)) std::abort();
    std::size_t outsideCount = 0;
    for (const auto& entry : fs::directory_iterator(outside)) {
      ++outsideCount;
      if (entry.path().filename() != "keep" || fs::hard_link_count(entry.path()) != 1) std::abort();
    }
    std::string kept;
    std::ifstream(outside / "keep") >> kept;
    if (outsideCount != 1 || kept != "keep") std::abort();
    for (const auto& entry : fs::recursive_directory_iterator(target)) {
      if (!entry.is_symlink()) continue;
      struct stat st {};
      ::lstat(entry.path().c_str(), &st);
      if (entry.path() == target / "own" && st.st_ino == baitInode) continue;
      if (!ResolvesInside(entry.path())) std::abort();
    }
  }
};

int AskNoVolume(char*, int mode) { return mode == RAR_VOL_ASK ? -1 : 1; }
int TakeData(unsigned char*, int size) { return size > 0 ? 1 : (std::abort(), 0); }

void Process(const std::string& firstVolume, int operation, const fs::path& target) {
  char comment[64];
  RAROpenArchiveData open{};
  open.ArcName = const_cast<char*>(firstVolume.c_str());
  open.OpenMode = operation == RAR_EXTRACT ? RAR_OM_EXTRACT : RAR_OM_LIST;
  open.CmtBuf = comment;
  open.CmtBufSize = sizeof comment;
  RARHANDLE handle = RAROpenArchive(&open);
  if (open.CmtState == 1 || open.CmtState == ERAR_SMALL_BUF) {
    if (open.CmtSize >= sizeof comment || comment[open.CmtSize] != '\0') std::abort();
  }
  if (handle == nullptr) return;
#ifdef FUZZ_PASSWORD
  RARSetPassword(handle, const_cast<char*>(FUZZ_PASSWORD));
#endif
  RARSetChangeVolProc(handle, AskNoVolume);
  RARSetProcessDataProc(handle, TakeData);
  RARHeaderData header{};
  std::string destination = target.string();
  while (RARReadHeader(handle, &header) == ERAR_SUCCESS) {
    RARProcessFile(handle, operation, destination.data(), nullptr);
  }
  RARCloseArchive(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  scratch.Reset();
  const auto volumes = fuzz::SplitVolumes({data, size});
  for (std::size_t i = 0; i < volumes.size(); ++i) {
    std::ofstream out(scratch.in / ("arc.part" + std::to_string(i + 1) + ".rar"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(volumes[i].data()),
              static_cast<std::streamsize>(volumes[i].size()));
  }
  const std::string first = (scratch.in / "arc.part1.rar").string();
  Process(first, RAR_TEST, scratch.target);
  Process(first, RAR_EXTRACT, scratch.target);
  scratch.CheckContained(volumes.size());
  return 0;
}
