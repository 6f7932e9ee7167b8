#include "extract/LinkCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "extract/EntryPath.h"
#include "extract/OpenBeneath.h"

namespace unrar {

namespace {

// As many links as the system follows in one path.
constexpr int kMaxLinks = 40;

struct Resolution {
  bool inside = false;
  bool exists = false;                // the whole target exists now
  std::vector<std::string> location;  // where it leads, when it exists
};

std::vector<std::string> SplitOnSlashes(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t slash; (slash = path.find('/', start)) != std::string_view::npos;
       start = slash + 1) {
    parts.emplace_back(path.substr(start, slash - start));
  }
  parts.emplace_back(path.substr(start));
  return parts;
}

// The text of the symbolic link `name` in `folder`; nothing when it cannot be read whole.
std::optional<std::string> ReadLink(int folder, const std::string& name) {
  std::string text(PATH_MAX, '\0');
  const ssize_t size = ::readlinkat(folder, name.c_str(), text.data(), text.size());
  if (size < 0 || static_cast<std::size_t>(size) == text.size()) return std::nullopt;
  text.resize(static_cast<std::size_t>(size));
  return text;
}

// The folder `steps` below `root`, opened without following links; -1 when it is not one.
int OpenRealFolder(int root, const std::vector<std::string>& steps) {
  int current = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
  for (const auto& step : steps) {
    if (current < 0) return -1;
    const int next =
        OpenBeneath(current, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(current);
    current = next;
  }
  return current;
}

bool ClimbsAfter(const std::vector<std::string>& parts, std::size_t from) {
  return std::find(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.end(), "..") !=
         parts.end();
}

// A target whose step `from - 1` does not lead on now: inside unless a ".." comes later,
// which would depend on what a later entry puts there.
Resolution NotThereYet(const std::vector<std::string>& parts, std::size_t from) {
  Resolution resolution;
  resolution.inside = !ClimbsAfter(parts, from);
  return resolution;
}

// Follows `target` from the real folder `location` as the system would now, link by link.
Resolution Resolve(int root, std::vector<std::string> location, std::string_view target,
                   int& links) {
  if (target.empty() || target.front() == '/') return {};
  const auto parts = SplitOnSlashes(target);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (location.empty()) return {};
      location.pop_back();
      continue;
    }
    struct stat status {};
    const int folder = OpenRealFolder(root, location);
    const bool found =
        folder >= 0 && ::fstatat(folder, part.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    const auto link = found && S_ISLNK(status.st_mode) ? ReadLink(folder, part) : std::nullopt;
    if (folder >= 0) ::close(folder);
    // What does not exist yet leads nowhere now; a later ".." would depend on what comes.
    if (!found) return NotThereYet(parts, i + 1);
    if (S_ISLNK(status.st_mode)) {
      if (!link || ++links > kMaxLinks) return {};
      Resolution step = Resolve(root, location, *link, links);
      if (!step.inside) return {};
      if (!step.exists) return NotThereYet(parts, i + 1);
      location = std::move(step.location);
      continue;
    }
    location.push_back(part);
    // Nothing resolves below a file now; what replaces it later is checked in its turn.
    if (!S_ISDIR(status.st_mode) && i + 1 < parts.size()) {
      return NotThereYet(parts, i + 1);
    }
  }
  return {.inside = true, .exists = true, .location = std::move(location)};
}

}  // namespace

bool LinkStaysInside(int root, const std::vector<std::string>& folder, std::string_view target) {
  if (!LinkTargetStaysInside(target, folder.size())) return false;
  int links = 0;
  return Resolve(root, folder, target, links).inside;
}

bool HardLinkMayStay(int root, const std::vector<std::string>& folder, int folderFd,
                     const std::string& name) {
  struct stat status {};
  if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISREG(status.st_mode)) return true;
  if (!S_ISLNK(status.st_mode)) return false;
  const auto target = ReadLink(folderFd, name);
  return target && LinkStaysInside(root, folder, *target);
}

}  // namespace unrar
