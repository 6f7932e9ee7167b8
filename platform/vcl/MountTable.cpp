/*
 * Text from the kernel's mount table is cut into lines and fields, turned into TMountPoint
 * records, then filtered and sorted into a drive list. ReadMountTable supplies the table, and
 * ListDrives passes it to SelectDrives and looks up the current directory with MountHolding. Table
 * order matters until SelectDrives sorts its own copy, because of two mounts on one point the
 * later is the visible one. Nothing is cached between calls, and IsBelow is the one path
 * comparison behind both the filtering and the lookup.
 */
#include "MountTable.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

namespace vcl {
namespace {

// The kernel writes space, tab, newline and backslash in names as three octal digits.
std::string Unescape(std::string_view field) {
  // Decoding comes after splitting into fields, so an escaped space cannot cut a name in two.
  // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space; a backslash without three octal digits after it
  // is copied as it stands.
  std::string text;
  text.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + i + 1, field.begin() + i + 4,
                    [](char c) { return c >= '0' && c <= '7'; })) {
      text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                       (field[i + 3] - '0')));
      i += 3;
    } else {
      text.push_back(field[i]);
    }
  }
  return text;
}

// The views point into the caller's text, which must outlive them. Runs of blanks count as one
// separator, so no field is empty. At the last field `end` is npos, which makes the next search
// return npos and ends the loop.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = line.find_first_not_of(" \t");
  while (start != std::string_view::npos) {
    std::size_t end = line.find_first_of(" \t", start);
    fields.push_back(line.substr(start, end == std::string_view::npos ? end : end - start));
    start = line.find_first_not_of(" \t", end);
  }
  return fields;
}

// `parse` fills the record from one line's fields and returns false to drop the line. Records
// whose mount point is not an absolute path are dropped here too, whichever format they came from.
// A last line without a newline is still read.
template <typename LineParser>
std::vector<TMountPoint> ParseLines(std::string_view text, LineParser parse) {
  std::vector<TMountPoint> mounts;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::vector<std::string_view> fields = Fields(text.substr(0, end));
    TMountPoint mount;
    if (parse(fields, mount) && !mount.mountPoint.empty() && mount.mountPoint.front() == '/')
      mounts.push_back(std::move(mount));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return mounts;
}

bool ReadFile(const char* name, std::string& text) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return false;
  // Files under /proc report a size of zero, so the text is read to its end rather than sized
  // first.
  text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The character after the prefix must be a slash: "/home/ann" is below "/home", but "/homework" is
// not. "/" needs its own case because it already ends in the slash that is looked for.
bool IsBelow(std::string_view path, std::string_view directory) {
  return path == directory || (path.size() > directory.size() && path.starts_with(directory) &&
                               (directory == "/" || path[directory.size()] == '/'));
}

bool IsSystemPlace(std::string_view mountPoint) {
  constexpr std::array<std::string_view, 5> kSystemTrees = {"/proc", "/sys", "/dev", "/run",
                                                            "/snap"};
  // This test must come before the list, since "/run" would also match "/run/media/disk". The
  // directory "/run/media" itself still counts as a system place.
  if (IsBelow(mountPoint, "/run/media") && mountPoint != "/run/media") return false;
  return std::any_of(kSystemTrees.begin(), kSystemTrees.end(),
                     [&](std::string_view tree) { return IsBelow(mountPoint, tree); });
}

bool IsPseudoFileSystem(std::string_view type) {
  constexpr std::array<std::string_view, 28> kPseudoTypes = {
      "autofs",  "binfmt_misc", "bpf",        "cgroup",         "cgroup2",  "configfs",
      "debugfs", "devpts",      "devtmpfs",   "efivarfs",       "fusectl",  "hugetlbfs",
      "mqueue",  "nfsd",        "nsfs",       "overlay",        "proc",     "pstore",
      "ramfs",   "rpc_pipefs",  "securityfs", "selinuxfs",      "squashfs", "sysfs",
      "tmpfs",   "tracefs",     "fuse.lxcfs", "fuse.gvfsd-fuse"};
  return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

}  // namespace

std::vector<TMountPoint> ParseMountInfo(std::string_view text) {
  // id parent major:minor root mount-point options [optional fields...] - type source options
  return ParseLines(text, [](const std::vector<std::string_view>& fields, TMountPoint& mount) {
    // The optional fields vary in number, so the "-" that ends them is searched for, starting
    // after the six fixed fields. The min keeps the start inside a short line.
    auto separator = std::find(fields.begin() + std::min<std::size_t>(fields.size(), 6),
                               fields.end(), std::string_view("-"));
    // The separator needs the type and the source after it, hence at least three fields counted
    // from the "-". When there is no separator the difference is 0 and the line is dropped.
    if (fields.size() < 6 || fields.end() - separator < 3) return false;
    mount = {Unescape(fields[4]), Unescape(separator[2]), Unescape(separator[1])};
    return true;
  });
}

std::vector<TMountPoint> ParseMounts(std::string_view text) {
  // source mount-point type options dump pass
  return ParseLines(text, [](const std::vector<std::string_view>& fields, TMountPoint& mount) {
    if (fields.size() < 3) return false;
    mount = {Unescape(fields[1]), Unescape(fields[0]), Unescape(fields[2])};
    return true;
  });
}

std::vector<TMountPoint> ReadMountTable() {
  std::string text;
  if (ReadFile("/proc/self/mountinfo", text)) return WithoutFileMounts(ParseMountInfo(text));
  if (ReadFile("/proc/mounts", text)) return WithoutFileMounts(ParseMounts(text));
  return {};
}

std::vector<TMountPoint> WithoutFileMounts(std::vector<TMountPoint> table) {
  std::erase_if(table, [](const TMountPoint& mount) {
    if (!mount.source.starts_with("/dev/")) return false;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(mount.mountPoint, error);
    // A mount point whose status cannot be read stays in the table; only one known to be something
    // other than a directory goes.
    return !error && status.type() != std::filesystem::file_type::directory;
  });
  return table;
}

std::vector<TMountPoint> SelectDrives(const std::vector<TMountPoint>& table) {
  std::vector<TMountPoint> drives;
  for (const TMountPoint& mount : table) {
    // A later mount on the same point hides the earlier one.
    std::erase_if(drives, [&](const TMountPoint& d) { return d.mountPoint == mount.mountPoint; });
    // The hidden mount is erased before this test, so a tmpfs mounted over a disk removes the disk
    // and adds nothing. The root is taken whatever its type, which keeps an overlay root.
    if (mount.mountPoint == "/" ||
        (!IsPseudoFileSystem(mount.type) && !IsSystemPlace(mount.mountPoint)))
      drives.push_back(mount);
  }
  if (std::none_of(drives.begin(), drives.end(),
                   [](const TMountPoint& d) { return d.mountPoint == "/"; }))
    drives.push_back({"/", "", ""});
  std::sort(drives.begin(), drives.end(),
            [](const TMountPoint& a, const TMountPoint& b) { return a.mountPoint < b.mountPoint; });
  return drives;
}

int MountHolding(const std::vector<TMountPoint>& mounts, const std::filesystem::path& path) {
  const std::string& wanted = path.native();
  // With "/" and "/home" in the list, "/home/ann" first matches "/" and then the longer "/home".
  // The >= lets a later mount on the same point win, in line with SelectDrives.
  int holding = -1;
  for (int i = 0; i < static_cast<int>(mounts.size()); ++i) {
    const std::string& point = mounts[i].mountPoint;
    if (IsBelow(wanted, point) &&
        (holding < 0 || point.size() >= mounts[holding].mountPoint.size()))
      holding = i;
  }
  return holding;
}

TDriveList ListDrives(const std::vector<TMountPoint>& table,
                      const std::filesystem::path& currentDirectory) {
  TDriveList list{SelectDrives(table), 0};
  // The lookup uses the full table, not the drives, so that a directory on a filtered mount such
  // as a tmpfs at /tmp finds that mount rather than "/".
  const int holding = MountHolding(table, currentDirectory);
  if (holding >= 0) {
    const TMountPoint& mount = table[holding];
    // SelectDrives has sorted the drives by mount point, as the binary search needs, and inserting
    // at the place found keeps them sorted without a duplicate.
    auto place = std::lower_bound(
        list.drives.begin(), list.drives.end(), mount,
        [](const TMountPoint& a, const TMountPoint& b) { return a.mountPoint < b.mountPoint; });
    if (place == list.drives.end() || place->mountPoint != mount.mountPoint)
      list.drives.insert(place, mount);
  }
  // The index is looked up again because the insertion may have shifted the drives and the earlier
  // one belongs to `table`. A path that no mount holds gives -1, which becomes the first drive.
  list.current = std::max(0, MountHolding(list.drives, currentDirectory));
  return list;
}

std::string DriveCaption(const TMountPoint& mount) {
  const std::string& source = mount.source;
  std::string shown;
  // "/dev/mapper/data" is shown as "data", while "host:/export" and "//host/share" are shown
  // whole. Other sources, such as "none", leave the mount point alone.
  if (source.starts_with("/dev/"))
    shown = source.substr(source.find_last_of('/') + 1);
  else if (source.starts_with("//") || source.find(':') != std::string::npos)
    shown = source;
  return shown.empty() ? mount.mountPoint : mount.mountPoint + "  [" + shown + "]";
}

}  // namespace vcl
