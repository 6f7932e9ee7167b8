/*
 * Tests the directory list as a user meets it: rows for the path from the root down to the chosen
 * directory, followed by that directory's sub-directories. The fixture builds a temporary tree,
 * makes it the current directory and counts OnChange calls. Tests then choose rows by mouse or
 * keyboard, or alter the tree and call Update, and compare names, chosen row and count. The last
 * ones grab the widget as an image and check single pixels.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempTree.h"
#include "Unprivileged.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/ExtCtrls.h"

namespace fs = std::filesystem;
using vcl::TDirectoryListBox;

namespace {

std::vector<std::string> ItemNames(const TDirectoryListBox& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.ItemCount(); ++i) names.push_back(list.Items(i));
  return names;
}

// Iterating an absolute path yields "/" first and then each folder, so /tmp/base gives "/", "tmp",
// "base", the same as the path rows of the list.
std::vector<std::string> PathNames(const fs::path& directory) {
  std::vector<std::string> names;
  for (const fs::path& part : directory) names.push_back(part.string());
  return names;
}

// Returns the first match, so a path row wins over a sub-directory of the same name. A missing
// name records a failure and gives -1 without stopping the test.
int RowOf(const TDirectoryListBox& list, const std::string& name) {
  for (int i = 0; i < list.ItemCount(); ++i)
    if (list.Items(i) == name) return i;
  ADD_FAILURE() << "no row " << name;
  return -1;
}

class DirectoryListBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    base_ = tree_.MakeDirectories(
        {"base", "base/my folder", "base/\xC3\x96l und Wasser", "base/Alpha/inner"});
    // Must come before the list is created, because a new list starts on the current directory.
    fs::current_path(base_);
    list_ = std::make_unique<TDirectoryListBox>(nullptr);
    list_->SetBounds(0, 0, 193, 200);
    list_->Widget()->show();
    // Attached once the list is already filled and shown, so changes_ counts just what happens in
    // the test itself.
    list_->OnChange = [this](vcl::TObject* sender) {
      EXPECT_EQ(sender, list_.get());
      ++changes_;
    };
  }
  void TearDown() override {
    list_.reset();
    QLocale::setDefault(QLocale::c());
  }

  QListWidget& View() { return *static_cast<QListWidget*>(list_->Widget()); }
  // The rectangle is in viewport coordinates, which is why DoubleClick sends its event to the
  // viewport and not to the list widget.
  QPoint RowCentre(int row) { return View().visualRect(View().model()->index(row, 0)).center(); }
  void DoubleClick(const std::string& name) {
    QTest::mouseDClick(View().viewport(), Qt::LeftButton, {}, RowCentre(RowOf(*list_, name)));
  }

  TempTree tree_;
  fs::path base_;
  std::unique_ptr<TDirectoryListBox> list_;
  int changes_ = 0;
};

TEST_F(DirectoryListBoxTest, StartsOnTheCurrentDirectoryWithItsPathAndSubdirectories) {
  std::vector<std::string> expected = PathNames(base_);
  // The chosen directory is the last path row. For /tmp/x/base there are four path rows, so it is
  // row 3, "Alpha" is 4, "my folder" 5 and the third sub-directory 6.
  const int chosenRow = static_cast<int>(expected.size()) - 1;
  expected.insert(expected.end(), {"Alpha", "my folder", "\xC3\x96l und Wasser"});
  EXPECT_EQ(list_->Directory(), base_.string());
  EXPECT_EQ(ItemNames(*list_), expected);
  EXPECT_EQ(list_->ItemIndex(), chosenRow);
  EXPECT_EQ(list_->GetItemPath(chosenRow + 2), (base_ / "my folder").string());
  EXPECT_EQ(View().item(chosenRow + 3)->text(), QString::fromUtf8("\xC3\x96l und Wasser"));
  EXPECT_EQ(changes_, 0);
}

TEST_F(DirectoryListBoxTest, DoubleClickChoosesTheRowsDirectory) {
  DoubleClick("my folder");
  EXPECT_EQ(list_->Directory(), (base_ / "my folder").string());
  // "my folder" has no sub-directories, so the path rows are the whole list and the chosen row is
  // its last.
  EXPECT_EQ(ItemNames(*list_), PathNames(base_ / "my folder"));
  EXPECT_EQ(list_->ItemIndex(), list_->ItemCount() - 1);
  EXPECT_EQ(changes_, 1);

  // Back up the path: the parent row, then the root.
  DoubleClick(base_.filename().string());
  EXPECT_EQ(list_->Directory(), base_.string());
  DoubleClick("/");
  EXPECT_EQ(list_->Directory(), "/");
  EXPECT_EQ(list_->ItemIndex(), 0);
  // One call for each real move: into "my folder", back to base, and to the root.
  EXPECT_EQ(changes_, 3);

  // The chosen directory itself: nothing changes.
  DoubleClick("/");
  EXPECT_EQ(changes_, 3);
}

TEST_F(DirectoryListBoxTest, NameNotInTheLocalesCharacterSetShowsAndOpensAsItIs) {
  // The single byte E9 is not valid UTF-8. The row has to show it as an accented e yet keep the
  // raw byte in its name, or the path built from it would not exist.
  const std::string latin1 = "caf\xE9";  // written by a program of the Windows-1252 days
  fs::create_directory(base_ / latin1);
  list_->Update();
  const int row = RowOf(*list_, latin1);
  EXPECT_EQ(View().item(row)->text(), QString::fromUtf8("caf\xC3\xA9"));
  DoubleClick(latin1);
  EXPECT_EQ(list_->Directory(), (base_ / latin1).string());
}

TEST_F(DirectoryListBoxTest, EnterOnARowActsLikeADoubleClick) {
  list_->Widget()->setFocus();
  QTest::keyClick(&View(), Qt::Key_Down);  // from the chosen row to its first sub-directory
  // Moving the highlight chooses nothing; the directory changes on Enter.
  EXPECT_EQ(list_->Directory(), base_.string());
  QTest::keyClick(&View(), Qt::Key_Return);
  EXPECT_EQ(list_->Directory(), (base_ / "Alpha").string());
  EXPECT_EQ(ItemNames(*list_).back(), "inner");
}

TEST_F(DirectoryListBoxTest, UpdateListsANewDirectoryAndKeepsTheChosenOne) {
  DoubleClick("Alpha");
  fs::create_directory(base_ / "Alpha/new one");
  list_->Update();
  EXPECT_EQ(list_->Directory(), (base_ / "Alpha").string());
  EXPECT_EQ(ItemNames(*list_).back(), "new one");
  // Two sub-directories, "inner" and "new one", follow the chosen row, which puts it third from
  // the end.
  EXPECT_EQ(list_->ItemIndex(), list_->ItemCount() - 3);
  // The one change is the double click; Update with the same directory still chosen raises no
  // OnChange.
  EXPECT_EQ(changes_, 1);
}

TEST_F(DirectoryListBoxTest, UpdateAfterTheChosenDirectoryVanishedShowsWhatIsLeft) {
  DoubleClick("Alpha");
  DoubleClick("inner");
  // Removes the chosen directory and its parent together, so the list has to climb two levels to
  // reach one that exists.
  fs::remove_all(base_ / "Alpha");
  list_->Update();
  EXPECT_EQ(list_->Directory(), base_.string());
  EXPECT_EQ(list_->GetItemPath(list_->ItemIndex()), base_.string());
  EXPECT_EQ(ItemNames(*list_).back(), "\xC3\x96l und Wasser");
}

TEST_F(DirectoryListBoxTest, UnreadableDirectoryShowsItsPathAlone) {
  const fs::path locked = base_ / "my folder";
  fs::create_directory(locked / "hidden from others");
  // Mode 700 shuts out every ordinary user but the owner.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_UNPRIVILEGED([&] {
    list_->SetDirectory(locked.string());
    return list_->Directory() == locked.string() && ItemNames(*list_) == PathNames(locked);
  }());
}

// Pixels of the drawn list: rows of 16 pixels inside a border of two, the glyph of each row
// indented by its depth, open folders on the path and closed ones below.
TEST_F(DirectoryListBoxTest, RowsAreDrawnIndentedWithOpenAndClosedFolders) {
  EXPECT_EQ(list_->ItemHeight(), 16);
  const QImage image = list_->Widget()->grab().toImage();
  const int pathRows = static_cast<int>(PathNames(base_).size());
  for (int row = 0; row < list_->ItemCount(); ++row) {
    SCOPED_TRACE(row);
    const QRect rect = View().visualRect(View().model()->index(row, 0));
    EXPECT_EQ(rect.height(), 16);
    // A path row's depth equals its row number, while all sub-directories share the depth just
    // below the chosen directory.
    const int depth = std::min(row, pathRows);
    // The glyph's left outline is the row's first drawn pixel.
    const int top = 2 + rect.top();
    int firstInk = -1;
    for (int x = 2; x < image.width() && firstInk < 0; ++x)
      if (image.pixelColor(x, top + 8) != Qt::white) firstInk = x;
    // At depth 3 the outline is expected at 2 + 2 + 24 + 1 = 29; the probe inside the folder below
    // is then at x = 36. If nothing is drawn, firstInk stays -1 and the check fails.
    EXPECT_EQ(firstInk, 2 + 2 + depth * 8 + 1);
    const QColor inside = image.pixelColor(2 + 2 + depth * 8 + 8, top + 10);
    // Path rows show the pale yellow of an open folder, sub-directories the full yellow of a
    // closed one.
    EXPECT_EQ(inside, row < pathRows ? QColor(255, 255, 192) : QColor(255, 255, 0));
  }
}

TEST_F(DirectoryListBoxTest, BorderIsFlatInsideAPanelWhoseChildrenDrawFlat) {
  vcl::TPanel panel(nullptr);
  panel.SetBounds(0, 0, 210, 210);
  list_->SetParent(&panel);
  list_->SetBounds(8, 8, 193, 65);
  struct {
    bool ctl3D;
    QColor outer, inner;
  } cases[] = {{false, Qt::black, Qt::white}, {true, QColor(128, 128, 128), Qt::black}};
  for (const auto& c : cases) {
    panel.SetCtl3D(c.ctl3D);
    const QImage image = list_->Widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 30), c.outer);
    EXPECT_EQ(image.pixelColor(1, 30), c.inner);
  }
  EXPECT_EQ(list_->Widget()->font().pixelSize(), 11);
  EXPECT_FALSE(list_->Widget()->font().bold());
  EXPECT_EQ(View().palette().color(QPalette::Base), Qt::white);
  EXPECT_EQ(View().palette().color(QPalette::Text), Qt::black);
  // The fixture's list outlives this local panel, so it is detached before the panel is destroyed.
  list_->SetParent(nullptr);
}

}  // namespace
