/*
 * Drives a combo box of mounted drives from invented mount tables, then from the machine's own.
 * The fixture gives each of its tests a fresh directory tree, whose path stands in the table as
 * the mount point of a stick, so that a picked drive can really be opened. It fills the combo for
 * a user below /home and counts OnChange calls from there on. The tests then pick by key, by
 * SetDrive or through a linked directory list, and compare selection, count and list.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "TempTree.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/DriveComboBox.h"

namespace fs = std::filesystem;
using vcl::TDriveComboBox;

namespace {

// A table as /proc/self/mountinfo writes it, with a stick mounted in the test's own tree.
std::vector<vcl::TMountPoint> Table(const fs::path& stick) {
  // The path goes into the text unescaped, so it must hold no blank or backslash: a blank would
  // end the mount point field early.
  return vcl::ParseMountInfo(
      "22 28 0:21 / /proc rw - proc proc rw\n"
      "28 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "26 28 0:25 / /run rw - tmpfs tmpfs rw\n"
      "31 28 8:3 / /home rw - ext4 /dev/sda3 rw\n"
      "32 28 0:40 / /var/tmp rw - tmpfs tmpfs rw\n"
      "35 28 8:17 / " +
      stick.string() + " rw - vfat /dev/sdb1 rw\n");
}

// Comparing the captions as one vector checks their number, text and order together.
std::vector<std::string> Entries(const TDriveComboBox& combo) {
  std::vector<std::string> entries;
  for (int i = 0; i < combo.ItemCount(); ++i) entries.push_back(combo.Items(i));
  return entries;
}

class DriveComboBoxTest : public ::testing::Test {
 protected:
  // MakeDirectories returns the whole first path, so stick_ ends in stick/setup. It is built from
  // tree_, which therefore has to be declared before it.
  DriveComboBoxTest() : stick_(tree_.MakeDirectories({"stick/setup"})), combo_(nullptr) {
    combo_.SetBounds(0, 0, 193, 19);
    combo_.ReadDrives(Table(stick_), "/home/anna/games");
    combo_.Widget()->show();
    // Connected after the first ReadDrives, so changes_ counts what a test does and not the
    // filling of the list.
    combo_.OnChange = [this](vcl::TObject*) { ++changes_; };
  }

  // Picks the next drive down the list with the keyboard, as a user would.
  void PickNextDrive() {
    combo_.Widget()->setFocus();
    QTest::keyClick(combo_.Widget(), Qt::Key_Down);
  }

  TempTree tree_;
  fs::path stick_;
  TDriveComboBox combo_;
  int changes_ = 0;
};

TEST_F(DriveComboBoxTest, ListsTheDrivesAndStartsOnTheOneHoldingTheCurrentDirectory) {
  // The tables for /proc, /run and /var/tmp give no entry. The current directory /home/anna/games
  // lies below both / and /home, and the longer mount point wins, hence index 1.
  EXPECT_EQ(Entries(combo_),
            (std::vector<std::string>{"/  [sda2]", "/home  [sda3]", stick_.string() + "  [sdb1]"}));
  EXPECT_EQ(combo_.ItemIndex(), 1);
  EXPECT_EQ(combo_.Drive(), "/home");
  EXPECT_FALSE(static_cast<QComboBox*>(combo_.Widget())->isEditable());

  // The combo is read again for each case, so a count that stays at 3 also shows that entries are
  // replaced and not added. /homeless belongs to /, since /home matches whole path parts only.
  const struct {
    fs::path current;
    std::string drive;
    int count;
  } cases[] = {
      {"/", "/", 3},
      {stick_ / "setup", stick_.string(), 3},
      {"/homeless", "/", 3},
      {"/var/tmp/unpacked", "/var/tmp", 4},  // no drive by the rules, but the user is there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    combo_.ReadDrives(Table(stick_), c.current);
    EXPECT_EQ(combo_.Drive(), c.drive);
    EXPECT_EQ(combo_.ItemCount(), c.count);
  }
}

TEST_F(DriveComboBoxTest, UnlinkedPickingADriveChangesOnlyItsOwnSelection) {
  vcl::TDirectoryListBox list(nullptr);
  // This list is never linked to the combo, so its directory has to survive the pick below.
  list.SetDirectory(tree_.Root().string());
  ASSERT_EQ(combo_.DirList(), nullptr);
  // The selection starts at index 1, /home, so one key press reaches the stick at index 2.
  PickNextDrive();
  EXPECT_EQ(combo_.ItemIndex(), 2);
  EXPECT_EQ(combo_.Drive(), stick_.string());
  EXPECT_EQ(changes_, 1);
  EXPECT_EQ(list.Directory(), tree_.Root().string());
  PickNextDrive();  // already on the last one
  EXPECT_EQ(changes_, 1);
}

TEST_F(DriveComboBoxTest, LinkedPickingADriveMovesTheDirectoryList) {
  vcl::TDirectoryListBox list(nullptr);
  list.SetDirectory("/");
  combo_.SetDirList(&list);
  PickNextDrive();
  EXPECT_EQ(list.Directory(), stick_.string());
  // stick_ itself ends in setup and nothing is created below it, so the last entry is the name of
  // the opened directory.
  EXPECT_EQ(list.Items(list.ItemCount() - 1), "setup");
}

TEST_F(DriveComboBoxTest, SetDriveSelectsTheDriveHoldingAPath) {
  combo_.SetDrive((stick_ / "setup").string());
  EXPECT_EQ(combo_.Drive(), stick_.string());
  EXPECT_EQ(changes_, 1);
  // The stick is already selected, so naming it again must not report a second change.
  combo_.SetDrive(stick_.string());
  EXPECT_EQ(changes_, 1);
}

TEST(DriveComboBoxOnThisMachine, ListsRootAndStartsOnTheCurrentDirectorysDrive) {
  TDriveComboBox combo(nullptr);
  ASSERT_GE(combo.ItemCount(), 1);
  EXPECT_EQ(combo.Items(0).substr(0, 1), "/");
  const std::string current = fs::current_path().string();
  const std::string& drive = combo.Drive();
  // The root needs its own test: with "/" as the drive, the prefix would become "//", which no
  // ordinary path starts with. The added slash keeps /home from passing for /homework.
  EXPECT_TRUE(drive == "/" || current == drive || current.starts_with(drive + "/")) << drive;
}

}  // namespace
