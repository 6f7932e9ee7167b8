// The mounted file systems, read from the kernel's mount table, and the ones a user counts as
// drives: a mount point takes the place of a drive, the root "/" that of a drive's root.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

struct TMountPoint {
  std::string mountPoint;  // absolute, the kernel's escapes (\040 ...) resolved
  std::string source;      // the device or the network share; "none" and the like for pseudo ones
  std::string type;        // the file system type: ext4, vfat, nfs, fuse.sshfs, proc ...
};

// Parse the per-process mount table in the format of /proc/self/mountinfo or in that of
// /proc/mounts (fstab's). Lines that do not fit the format are skipped.
std::vector<TMountPoint> ParseMountInfo(std::string_view text);
std::vector<TMountPoint> ParseMounts(std::string_view text);

// The process's mount table from /proc/self/mountinfo, else /proc/mounts, without its file
// mounts (below); empty when neither can be read.
std::vector<TMountPoint> ReadMountTable();

// The table without the mounts of a single file of a local device (containers mount
// /etc/hosts so), which hold no directory. Only local devices' mount points are looked at:
// asking a network mount that does not answer would stall the caller.
std::vector<TMountPoint> WithoutFileMounts(std::vector<TMountPoint> table);

// The mounts a user sees as drives, sorted by mount point: "/" always (even when the table
// lacks it), disks, removable and network media, user (FUSE) mounts. Left out are the
// kernel's pseudo file systems (proc, sysfs, cgroup, devpts ...), memory file systems (tmpfs,
// ramfs), container layers, package images and every mount below /proc, /sys, /dev, /run
// (except /run/media, where removable media are mounted) and /snap. A mount point mounted over
// keeps only its last mount.
std::vector<TMountPoint> SelectDrives(const std::vector<TMountPoint>& table);

// The drive list for a mount table: its drives, and among them the one holding
// `currentDirectory` (absolute, normalised). When that one is no drive by the rules above
// (a directory in /tmp, say), it joins the list all the same, since it is where the user is.
struct TDriveList {
  std::vector<TMountPoint> drives;
  int current = 0;
};
TDriveList ListDrives(const std::vector<TMountPoint>& table,
                      const std::filesystem::path& currentDirectory);

// The index of the mount holding `path` (absolute, normalised): the longest mount point that
// is the path or one of its parents; -1 when none is.
int MountHolding(const std::vector<TMountPoint>& mounts, const std::filesystem::path& path);

// How the drive list shows a mount: its mount point, and the device's name in brackets for a
// mount of a device node ("/media/usb  [sdb1]") or the share for a network mount.
std::string DriveCaption(const TMountPoint& mount);

}  // namespace vcl
