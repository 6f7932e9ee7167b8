/*
 * Checks the way from the kernel's mount table text to the drives a user is offered. Parsing
 * yields records of mount point, source and type; SelectDrives filters and sorts them,
 * DriveCaption words them, and MountHolding gives the index of the mount a path lies on. The
 * tables are fixed text or records, so results don't depend on the machine, except where a test
 * needs a real file or reads the live table.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempTree.h"
#include "vcl/MountTable.h"

using vcl::TMountPoint;

namespace {

// A desktop's table as /proc/self/mountinfo writes it, with the kernel's pseudo file systems,
// a container layer, a package image, a USB stick with a space in its label and a network share.
constexpr std::string_view kDesktopMountInfo =
    "22 28 0:21 / /proc rw,relatime shared:12 - proc proc rw\n"
    "23 28 0:22 / /sys rw,nosuid shared:2 - sysfs sysfs rw\n"
    "24 28 0:6 / /dev rw - devtmpfs udev rw,size=8g\n"
    "25 24 0:24 / /dev/pts rw - devpts devpts rw,mode=600\n"
    "26 28 0:25 / /run rw,nosuid shared:5 - tmpfs tmpfs rw,mode=755\n"
    "28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "29 23 0:26 / /sys/fs/cgroup rw shared:9 - cgroup2 cgroup2 rw\n"
    "30 28 8:1 / /boot/efi rw,relatime shared:30 - vfat /dev/sda1 rw\n"
    "31 28 8:3 / /home rw,relatime shared:31 - ext4 /dev/sda3 rw\n"
    "32 28 0:40 / /tmp rw shared:32 - tmpfs tmpfs rw\n"
    "33 26 0:41 / /run/user/1000 rw shared:33 - tmpfs tmpfs rw,uid=1000\n"
    "34 28 7:0 / /snap/core/1234 ro shared:34 - squashfs /dev/loop0 ro\n"
    "35 28 8:17 / /media/anna/MY\\040STICK rw,nosuid shared:35 - vfat /dev/sdb1 rw\n"
    "36 26 8:33 / /run/media/anna/CARD rw shared:36 - exfat /dev/sdc1 rw\n"
    "37 28 0:50 / /mnt/share rw shared:37 - nfs4 server:/export rw\n"
    "38 31 0:51 / /home/anna/remote rw - fuse.sshfs anna@host:/srv rw\n"
    "39 28 0:52 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n"
    "40 33 0:53 / /run/user/1000/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n"
    "malformed line\n";

// Keeps the order of the records, so the comparisons below check sorting as well as choice.
std::vector<std::string> MountPoints(const std::vector<TMountPoint>& mounts) {
  std::vector<std::string> points;
  for (const TMountPoint& mount : mounts) points.push_back(mount.mountPoint);
  return points;
}

// The two formats put the same facts in different columns, and both must give equal records. The
// first line has two optional fields before the lone dash and the second has none, so type and
// source can only be found by looking for the dash. The third line has no dash and is dropped.
TEST(MountTableTest, ParsesBothKernelFormatsAlike) {
  const std::vector<TMountPoint> fromInfo = vcl::ParseMountInfo(
      "28 1 8:2 / / rw shared:1 master:2 - ext4 /dev/sda2 rw\n"
      "35 28 8:17 / /media/a\\040b\\134c rw - vfat /dev/sdb\\0401 rw\n"
      "36 28 8:17 / /short rw\n");
  // Here the source comes first, then the mount point and the type. A line with too few fields is
  // dropped, and so is one whose mount point doesn't start with a slash. An escape is a backslash
  // and three octal digits: \040 is a blank and \134 a backslash, so \0401 reads as a blank
  // followed by the digit 1.
  const std::vector<TMountPoint> fromMounts = vcl::ParseMounts(
      "/dev/sda2 / ext4 rw 0 0\n"
      "/dev/sdb\\0401 /media/a\\040b\\134c vfat rw 0 0\n"
      "broken\n"
      "none relative tmpfs rw 0 0\n");
  for (const auto* mounts : {&fromInfo, &fromMounts}) {
    // An assertion that stops the test, because the lines below index both records.
    ASSERT_EQ(mounts->size(), 2u);
    EXPECT_EQ((*mounts)[0].mountPoint, "/");
    EXPECT_EQ((*mounts)[0].source, "/dev/sda2");
    EXPECT_EQ((*mounts)[0].type, "ext4");
    EXPECT_EQ((*mounts)[1].mountPoint, "/media/a b\\c");
    EXPECT_EQ((*mounts)[1].source, "/dev/sdb 1");
    EXPECT_EQ((*mounts)[1].type, "vfat");
  }
}

TEST(MountTableTest, DrivesAreTheMountsAUserKnows) {
  // Eighteen well-formed lines shrink to seven drives, sorted by mount point and not in table
  // order: /home/anna/remote comes late in the table but follows /home here. The type alone
  // doesn't decide for FUSE, as the sshfs mount stays and the gvfs one goes. /run/media/anna/CARD
  // stays although /run itself is left out.
  const std::vector<TMountPoint> drives = vcl::SelectDrives(vcl::ParseMountInfo(kDesktopMountInfo));
  EXPECT_EQ(
      MountPoints(drives),
      (std::vector<std::string>{"/", "/boot/efi", "/home", "/home/anna/remote",
                                "/media/anna/MY STICK", "/mnt/share", "/run/media/anna/CARD"}));
}

TEST(MountTableTest, RootIsADriveWhateverItIsOrWhenTheTableLacksIt) {
  // An overlay is no drive elsewhere, as the container layer in the desktop table shows, but at /
  // it is kept.
  EXPECT_EQ(MountPoints(vcl::SelectDrives(vcl::ParseMountInfo(
                "1 0 0:1 / / rw - overlay overlay rw\n2 1 0:2 / /proc rw - proc proc rw\n"))),
            std::vector<std::string>{"/"});
  // With no mounts at all the list still holds /, so a caller gets at least one drive.
  EXPECT_EQ(MountPoints(vcl::SelectDrives({})), std::vector<std::string>{"/"});
}

TEST(MountTableTest, AMountPointMountedOverKeepsItsLastMount) {
  // A later mount hides an earlier one at the same place. /mnt is therefore listed once, with sdc1
  // instead of sdb1. /data ends up as a tmpfs and vanishes, which shows that the last mount is
  // settled before the types are filtered: the other order would have left sdd1 standing.
  const std::vector<TMountPoint> drives =
      vcl::SelectDrives(vcl::ParseMounts("/dev/sda1 / ext4 rw 0 0\n/dev/sdb1 /mnt vfat rw 0 0\n"
                                         "/dev/sdc1 /mnt ext4 rw 0 0\n/dev/sdd1 /data ext4 rw 0 0\n"
                                         "tmpfs /data tmpfs rw 0 0\n"));
  ASSERT_EQ(MountPoints(drives), (std::vector<std::string>{"/", "/mnt"}));
  EXPECT_EQ(drives[1].source, "/dev/sdc1");
}

TEST(MountTableTest, HoldingMountIsTheLongestMatchingMountPoint) {
  // The whole table is searched, not only the drives. /home/anna/remote/x lies below /, /home and
  // /home/anna/remote, and the longest of them is wanted. /homework shares letters with /home but
  // no whole path part, so it falls to /.
  const std::vector<TMountPoint> mounts = vcl::ParseMountInfo(kDesktopMountInfo);
  const struct {
    const char* path;
    const char* holding;
  } cases[] = {
      {"/", "/"},
      {"/usr/lib", "/"},
      {"/home", "/home"},
      {"/home/anna/games", "/home"},
      {"/home/anna/remote/x", "/home/anna/remote"},
      {"/homework", "/"},
      {"/media/anna/MY STICK/setup", "/media/anna/MY STICK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const int index = vcl::MountHolding(mounts, c.path);
    // -1 means that no mount holds the path, so the index has to be checked before it is used.
    ASSERT_GE(index, 0);
    EXPECT_EQ(mounts[index].mountPoint, c.holding);
  }
  EXPECT_EQ(vcl::MountHolding({}, "/home"), -1);
}

TEST(MountTableTest, CaptionNamesTheDeviceOrTheShare) {
  // A source below /dev/ is cut to its last part, so /dev/mapper/vg-data becomes vg-data, while a
  // share is shown whole. A source that is neither, such as overlay or an empty one, leaves the
  // bare mount point without brackets.
  const struct {
    TMountPoint mount;
    const char* caption;
  } cases[] = {
      {{"/", "/dev/sda2", "ext4"}, "/  [sda2]"},
      {{"/data", "/dev/mapper/vg-data", "ext4"}, "/data  [vg-data]"},
      {{"/mnt/share", "server:/export", "nfs4"}, "/mnt/share  [server:/export]"},
      {{"/mnt/win", "//pc/c", "cifs"}, "/mnt/win  [//pc/c]"},
      {{"/", "overlay", "overlay"}, "/"},
      {{"/", "", ""}, "/"},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::DriveCaption(c.mount), c.caption);
}

TEST(MountTableTest, FileMountsOfLocalDevicesAreDropped) {
  TempTree tree;
  const std::filesystem::path hosts = tree.Root() / "hosts";
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // table is checked.
  std::ofstream(hosts) << "127.0.0.1 localhost\n";
  // The path of hosts goes in twice and comes out once: as a mount of a local device it is found
  // to be a file and dropped, as a network share it stays. The path gone does not exist, which is
  // no proof of a file.
  const std::vector<TMountPoint> table = vcl::WithoutFileMounts({
      {"/", "/dev/sda2", "ext4"},
      {hosts.string(), "/dev/sda2", "ext4"},
      {(tree.Root() / "gone").string(), "/dev/sdb1", "vfat"},  // unanswered: kept
      {hosts.string(), "server:/export", "nfs"},               // a network mount is not asked
  });
  EXPECT_EQ(MountPoints(table),
            (std::vector<std::string>{"/", (tree.Root() / "gone").string(), hosts.string()}));
}

TEST(MountTableTest, ThisMachinesTableHoldsTheCurrentDirectory) {
  const std::vector<TMountPoint> table = vcl::ReadMountTable();
  // An empty table would make the next check fail with a less telling message.
  ASSERT_FALSE(table.empty());
  EXPECT_GE(vcl::MountHolding(table, std::filesystem::current_path()), 0);
}

}  // namespace
