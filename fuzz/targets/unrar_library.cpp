// libunrar through its seven functions: the input's volumes are written to a scratch folder,
// every file is tested, then every file is extracted into a target folder. Built a second
// time with FUZZ_PASSWORD, the password is set after the open, so that encrypted headers and
// files are decrypted (the unrar_library_password target); built a third time with
// FUZZ_SEAL_HEADERS too, the input's plain headers are first encrypted with that password, so
// that the decrypted headers are what the fuzzer mutates (unrar_library_sealed). The run
// aborts when the comment breaks its contract, or when anything changed beside the target or a
// link in it reaches outside: the volumes lie beside the target, which holds the user's own
// outward symlink "own" as bait. When the scratch space itself fails (a full file system, no
// descriptors left), the input is skipped: that says nothing about the library.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "../FuzzTarget.h"
#include "../VolumeInput.h"
#include "unrar.h"
#ifdef FUZZ_SEAL_HEADERS
#include "../SealedHeaders.h"
#endif

namespace fs = std::filesystem;

namespace {

bool IsEnvironmentFailure(const std::error_code& error) {
  const std::errc kinds[] = {std::errc::no_space_on_device, std::errc::too_many_files_open,
                             std::errc::too_many_files_open_in_system,
                             std::errc::not_enough_memory};
  return std::any_of(std::begin(kinds), std::end(kinds),
                     [&](std::errc kind) { return error == std::make_error_code(kind); }) ||
         error.value() == EDQUOT;
}

[[noreturn]] void ThrowSystemError(const fs::path& path) {
  throw fs::filesystem_error("scratch", path, std::error_code(errno, std::generic_category()));
}

// Writes `bytes` as the whole file, through no link.
void WriteWhole(const fs::path& path, std::span<const std::uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemError(path);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      errno = error;
      ThrowSystemError(path);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) ThrowSystemError(path);
}

struct Scratch {
  fs::path root, in, beside, target, outside, bait;
  fs::path canonicalTarget;
  ino_t baitInode = 0;
  std::size_t volumesWritten = 0;

  // The tree is made once and kept: a run that passes its checks has left it as it was, beside
  // the target's own contents, which the next run clears.
  Scratch() {
    // In memory where the machine has it: each run writes and removes files there, which on a
    // disk's file system costs more than the library's own work.
    const fs::path base =
        fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "unrar-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) ThrowSystemError(pattern);
    root = pattern;
    beside = root / "beside";
    in = beside / "in";
    target = beside / "target";
    outside = beside / "outside";
    bait = target / "own";
    fs::create_directories(in);
    fs::create_directories(target);
    fs::create_directories(outside);
    const std::string_view keep = "keep";
    WriteWhole(outside / "keep", {reinterpret_cast<const std::uint8_t*>(keep.data()), keep.size()});
    canonicalTarget = fs::canonical(target);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Empties the target but for the bait, which is made again if a run replaced it.
  void ClearTarget() {
    bool baitKept = false;
    for (const auto& entry : fs::directory_iterator(target)) {
      struct stat st {};
      if (entry.path() == bait && ::lstat(bait.c_str(), &st) == 0 && st.st_ino == baitInode) {
        baitKept = true;
        continue;
      }
      fs::remove_all(entry.path());
    }
    if (baitKept) return;
    fs::create_directory_symlink("../outside", bait);
    struct stat st {};
    ::lstat(bait.c_str(), &st);
    baitInode = st.st_ino;
  }

  fs::path Volume(std::size_t index) const {
    return in / ("arc.part" + std::to_string(index + 1) + ".rar");
  }

  void WriteVolumes(const std::vector<std::span<const std::uint8_t>>& volumes) {
    for (std::size_t i = 0; i < volumes.size(); ++i) WriteWhole(Volume(i), volumes[i]);
    // Those of a longer set before this one.
    for (std::size_t i = volumes.size(); i < volumesWritten; ++i) fs::remove(Volume(i));
    volumesWritten = volumes.size();
  }

  bool ResolvesInside(const fs::path& link) const {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(link, error);
    // A loop or an overlong chain resolves nowhere.
    if (error) return true;
    auto [end, unused] = std::mismatch(canonicalTarget.begin(), canonicalTarget.end(),
                                       resolved.begin(), resolved.end());
    return end == canonicalTarget.end();
  }

  void CheckContained(std::size_t volumeCount) const {
    std::size_t besideCount = 0;
    for (const auto& entry : fs::directory_iterator(beside)) {
      ++besideCount;
      if (entry.path() != target && entry.path() != outside && entry.path() != in) std::abort();
    }
    if (besideCount != 3) std::abort();
    // The next run writes into these again: each has to be still the real folder it was, and
    // the volumes plain files.
    for (const fs::path& folder : {beside, in, target, outside}) {
      if (fs::symlink_status(folder).type() != fs::file_type::directory) std::abort();
    }
    std::size_t volumesSeen = 0;
    for (const auto& entry : fs::directory_iterator(in)) {
      ++volumesSeen;
      if (entry.symlink_status().type() != fs::file_type::regular) std::abort();
    }
    if (volumesSeen != volumeCount) std::abort();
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
      if (entry.path() == bait && st.st_ino == baitInode) continue;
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
  auto volumes = fuzz::SplitVolumes({data, size});
#ifdef FUZZ_SEAL_HEADERS
  // One salt for every input: the library derives its key once per input, at the least cost.
  static const mkrar::ArchiveCipher rar4(false, FUZZ_PASSWORD, 0);
  static const mkrar::ArchiveCipher rar5(true, FUZZ_PASSWORD, 0);
  std::vector<std::vector<std::uint8_t>> sealed;
  for (const auto& volume : volumes) sealed.push_back(fuzz::SealHeaders(volume, rar4, rar5));
  for (std::size_t i = 0; i < volumes.size(); ++i) volumes[i] = sealed[i];
#endif
  try {
    static Scratch scratch;
    scratch.ClearTarget();
    scratch.WriteVolumes(volumes);
    const std::string first = scratch.Volume(0).string();
    Process(first, RAR_TEST, scratch.target);
    Process(first, RAR_EXTRACT, scratch.target);
    scratch.CheckContained(volumes.size());
  } catch (const fs::filesystem_error& error) {
    if (!IsEnvironmentFailure(error.code())) throw;
    std::fprintf(stderr, "input skipped: the scratch space failed: %s\n", error.what());
    return -1;
  }
  return 0;
}
