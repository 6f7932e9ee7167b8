#include "extract/Destination.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "extract/OpenBeneath.h"
#include "extract/ProcessId.h"
#include "unrar.h"

namespace unrar {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Names no archive entry of ours can collide with for long: pid and a process-wide counter.
std::string TemporaryName() {
  static std::atomic<unsigned> counter{0};
  return ".unrar-" + std::to_string(ProcessId()) + "-" + std::to_string(counter++) + ".tmp";
}

// The process's umask, which has no call that reads it without changing it; 0777 when it
// cannot be read, so that a mode set explicitly is never wider than creation would make it.
unsigned ProcessUmask() {
  const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) return 0777;
  char text[4096];
  const ssize_t n = ::read(status, text, sizeof text - 1);
  ::close(status);
  if (n <= 0) return 0777;
  text[n] = '\0';
  const char* field = std::strstr(text, "\nUmask:");
  return field != nullptr ? std::strtoul(field + 7, nullptr, 8) & 0777 : 0777;
}

// The current folder's identity, to notice that a caller changed it between two files.
std::optional<std::pair<dev_t, ino_t>> CurrentFolderId() {
  struct stat st {};
  if (::stat(".", &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

// Runs `make` with fresh temporary names until one is free; the name used, or "" on failure.
template <typename Make>
std::string WithFreeTemporaryName(Make make) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName();
    if (make(name)) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

int RenameIntoPlace(int folder, const std::string& temp, const std::string& name) {
  if (::renameat(folder, temp.c_str(), folder, name.c_str()) == 0) return 0;
  ::unlinkat(folder, temp.c_str(), 0);
  return ERAR_ECREATE;
}

constexpr int kUnnamedFlags = O_TMPFILE | O_WRONLY | O_CLOEXEC;

// Whether the descriptor way of naming an unnamed file (linkat with AT_EMPTY_PATH) was
// refused: it needs CAP_DAC_READ_SEARCH before Linux 6.10. The file's /proc/self/fd entry then
// serves, which any user may link; it costs a path lookup more.
std::atomic<bool> descriptorRefused{false};

// Gives the unnamed file `file` the name `name` in `folder`; false with errno.
bool NameUnnamedFile(int file, int folder, const std::string& name) {
  if (!descriptorRefused) {
    if (::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
  }
  const std::string entry = "/proc/self/fd/" + std::to_string(file);
  if (::linkat(AT_FDCWD, entry.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    return false;
  }
  descriptorRefused = true;
  return true;
}

// Whether this process may create unnamed files and name them, one way or the other. Asked
// once, with an empty unnamed file linked under a temporary name and removed again.
// Without it files are written under a temporary name.
bool CanNameUnnamedFiles(int folder) {
  static std::atomic<int> known{-1};
  if (known >= 0) return known == 1;
  const int probe = OpenBeneath(folder, ".", kUnnamedFlags, 0600);
  if (probe < 0) return false;  // this file system has none; another one may
  const std::string temp = WithFreeTemporaryName(
      [&](const std::string& name) { return NameUnnamedFile(probe, folder, name); });
  const int refused = errno;
  ::close(probe);
  if (!temp.empty()) {
    ::unlinkat(folder, temp.c_str(), 0);
    known = 1;
  } else if (refused == ENOENT || refused == EPERM) {
    known = 0;
  }
  return !temp.empty();
}

// Whether `name` is one of this library's temporary names (".unrar-PID-N.tmp") left by a
// process that no longer runs. A live process of that id, whatever it is, keeps its names.
bool LeftByADeadProcess(std::string_view name) {
  constexpr std::string_view prefix = ".unrar-", suffix = ".tmp";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  const auto isNumber = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::string_view pid = name.substr(0, dash);
  if (!isNumber(pid) || !isNumber(name.substr(dash + 1))) return false;
  pid_t process = 0;
  const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), process);
  if (error != std::errc() || process <= 0 || process == ProcessId()) return false;
  return ::kill(process, 0) != 0 && errno == ESRCH;
}

// Removes what a killed run of this library left in `folder` under its temporary names.
void RemoveDeadProcessesLeftovers(int folder) {
  const int listing = OpenBeneath(folder, ".", kFolderFlags);
  DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    return;
  }
  while (const dirent* entry = ::readdir(entries)) {
    if (LeftByADeadProcess(entry->d_name)) ::unlinkat(folder, entry->d_name, 0);
  }
  ::closedir(entries);
}

}  // namespace

Destination::~Destination() {
  CloseCached();
  if (root_ >= 0) ::close(root_);
}

void Destination::CloseCached() {
  unnamedFiles_.Forget();
  if (cached_ >= 0 && cached_ != root_) ::close(cached_);
  cached_ = -1;
  cachedFolders_.clear();
}

bool Destination::Select(const std::string& root) {
  const std::string path = root.empty() ? "." : root;
  // A relative destination follows the current folder, which a caller may change between
  // two files: it keeps its open folders while the current folder stays the same.
  const bool relative = path.front() != '/';
  const auto folderId = relative ? CurrentFolderId() : std::nullopt;
  if (root_ >= 0 && path == rootPath_ && (!relative || (folderId && folderId == folderId_))) {
    return true;
  }
  CloseCached();
  folderId_ = folderId;
  umask_ = ProcessUmask();
  if (root_ >= 0) ::close(root_);
  root_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_ < 0 && errno == ENOENT) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    root_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  rootPath_ = root_ >= 0 ? path : std::string();
  return root_ >= 0;
}

int Destination::OpenFolder(const std::vector<std::string>& folders, bool create) {
  if (root_ < 0) {
    errno = EBADF;
    return -1;
  }
  if (cached_ >= 0 && folders == cachedFolders_) return cached_;
  CloseCached();
  int current = root_;
  bool made = false;
  for (const auto& step : folders) {
    int next = OpenBeneath(current, step.c_str(), kFolderFlags);
    made = false;
    if (next < 0 && errno == ENOENT && create) {
      made = ::mkdirat(current, step.c_str(), 0777) == 0;
      next = made || errno == EEXIST ? OpenBeneath(current, step.c_str(), kFolderFlags) : -1;
      struct stat status {};
      if (made && next >= 0 && ::fstat(next, &status) == 0) {
        created_.emplace(status.st_dev, status.st_ino);
      }
    }
    const int saved = errno;
    if (current != root_) ::close(current);
    if (next < 0) {
      errno = saved;
      return -1;
    }
    current = next;
  }
  // A folder that was there before may hold what a killed run left: looked at once.
  struct stat status {};
  if (create && !made && ::fstat(current, &status) == 0 &&
      swept_.emplace(status.st_dev, status.st_ino).second) {
    RemoveDeadProcessesLeftovers(current);
  }
  cached_ = current;
  cachedFolders_ = folders;
  return cached_;
}

bool Destination::CreatedByThisRun(int folder) const {
  struct stat status {};
  return ::fstat(folder, &status) == 0 && created_.contains({status.st_dev, status.st_ino});
}

PendingFile::~PendingFile() { Discard(); }

bool PendingFile::Create(int folder, unsigned mode, UnnamedFileReserve* reserve) {
  folder_ = folder;
  reserve_ = reserve;
  if (CanNameUnnamedFiles(folder)) {
    fd_ = reserve != nullptr ? reserve->Take(folder, mode) : -1;
    if (fd_ < 0) fd_ = OpenBeneath(folder, ".", kUnnamedFlags, mode);
    if (fd_ >= 0) return true;
  }
  tempName_ = WithFreeTemporaryName([&](const std::string& name) {
    fd_ = OpenBeneath(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      mode);
    return fd_ >= 0;
  });
  return fd_ >= 0;
}

bool PendingFile::Write(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

int PendingFile::Commit(const std::string& name, std::optional<std::int64_t> mtimeNs) {
  if (mtimeNs) {
    const timespec times[2] = {{0, UTIME_OMIT},
                               {static_cast<time_t>(*mtimeNs / 1'000'000'000),
                                static_cast<long>(*mtimeNs % 1'000'000'000)}};
    ::futimens(fd_, times);
  }
  const bool unnamed = tempName_.empty();
  int code = unnamed ? NameUnnamed(name) : 0;
  if (code == 0 && unnamed && reserve_ != nullptr && reserve_->CloseLater(folder_, fd_)) {
    fd_ = -1;
    return 0;
  }
  const int closed = ::close(fd_);
  const int closeError = errno;
  fd_ = -1;
  if (code == 0 && closed != 0) {
    // Local file systems report nothing here; one that does had the file placed already.
    if (unnamed) ::unlinkat(folder_, name.c_str(), 0);
    Discard();
    return closeError == ENOSPC || closeError == EDQUOT ? ERAR_EWRITE : ERAR_ECLOSE;
  }
  if (code == 0 && !unnamed) code = RenameIntoPlace(folder_, tempName_, name);
  tempName_.clear();
  return code;
}

int PendingFile::NameUnnamed(const std::string& name) {
  if (NameUnnamedFile(fd_, folder_, name)) return 0;
  if (errno != EEXIST) return ERAR_ECREATE;
  // An existing file is replaced in one step, by a temporary name renamed over it at once.
  const std::string temp = WithFreeTemporaryName(
      [&](const std::string& candidate) { return NameUnnamedFile(fd_, folder_, candidate); });
  return temp.empty() ? ERAR_ECREATE : RenameIntoPlace(folder_, temp, name);
}

void PendingFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempName_.empty()) ::unlinkat(folder_, tempName_.c_str(), 0);
  tempName_.clear();
}

int PlaceSymlink(int folder, const std::string& name, const std::string& target) {
  const std::string temp = WithFreeTemporaryName([&](const std::string& candidate) {
    return ::symlinkat(target.c_str(), folder, candidate.c_str()) == 0;
  });
  if (temp.empty()) return ERAR_ECREATE;
  return RenameIntoPlace(folder, temp, name);
}

int PlaceHardLink(int targetFolder, const std::string& targetName, int folder,
                  const std::string& name,
                  const std::function<bool(int folder, const std::string& linked)>& accept) {
  // Without AT_SYMLINK_FOLLOW a symbolic link gets the new name itself.
  const std::string temp = WithFreeTemporaryName([&](const std::string& candidate) {
    return ::linkat(targetFolder, targetName.c_str(), folder, candidate.c_str(), 0) == 0;
  });
  if (temp.empty()) return ERAR_ECREATE;
  // Judged on the new name itself, so that a source swapped after any earlier look counts.
  if (!accept(folder, temp)) {
    ::unlinkat(folder, temp.c_str(), 0);
    return ERAR_ECREATE;
  }
  return RenameIntoPlace(folder, temp, name);
}

}  // namespace unrar
