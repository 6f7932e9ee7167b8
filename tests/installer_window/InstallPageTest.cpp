// The directory page: its controls, the Create button and the drive list; where the archive
// is looked up.
#include <unistd.h>

#include <QImage>
#include <cstdlib>

#include "ArchiveLocation.h"
#include "InstallPageFixture.h"
#include "ModalBox.h"
#include "Unprivileged.h"

namespace {

using DirectoryPage = InstallPageTest;

// Each control's bounds are checked against one table that also sets the expected Tab order, so
// moving a control in the tab sequence means reordering the table.
TEST_F(DirectoryPage, ControlsSitAtTheirPlacesAndTabRunsThroughThemInOrder) {
  StartUpWithArchive();
  // The click brings up Panel1. The ASSERT after it ends the test at once if the page did not
  // open, since the focus steps further down need controls that are showing.
  QTest::mouseClick(Form1->Label2->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
  ASSERT_TRUE(Form1->Panel1->Showing());

  EXPECT_EQ(Form1->Label17->Caption(), "Install directory:");
  EXPECT_EQ(Form1->Label17->Left(), 10);
  EXPECT_EQ(Form1->Label17->Top(), 6);
  EXPECT_EQ(Form1->Label17->Font().Height(), -13);
  EXPECT_EQ(Form1->Label17->Font().Style(), vcl::fsBold);
  EXPECT_EQ(Form1->Label17->Font().Color(), vcl::clWhite);
  EXPECT_TRUE(Form1->Label17->Transparent());

  struct Place {
    vcl::TWinControl* control;
    // Left, top, width and height inside Panel1, as geometry() counts from the parent. The list
    // box {8, 24, 193, 65} thus ends at 24 + 65 = 89, above the drive box at 96.
    QRect bounds;
  };
  // In tab order.
  const Place places[] = {{Form1->DirectoryListBox1, {8, 24, 193, 65}},
                          {Form1->DriveComboBox1, {8, 96, 193, 19}},
                          {Form1->Button1, {152, 128, 49, 20}},
                          {Form1->Edit1, {8, 128, 137, 19}},
                          {Form1->Button2, {8, 160, 193, 33}}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.control->Name());
    EXPECT_EQ(place.control->Parent(), Form1->Panel1);
    EXPECT_EQ(place.control->Widget()->geometry(), place.bounds);
    EXPECT_FALSE(place.control->Ctl3D()) << "flat single-line borders";
    EXPECT_EQ(place.control->Widget()->font().pixelSize(), 11);
  }
  // The casts give both list elements one pointer type, without which the braced list has no type
  // to deduce.
  for (vcl::TWinControl* list : {static_cast<vcl::TWinControl*>(Form1->DirectoryListBox1),
                                 static_cast<vcl::TWinControl*>(Form1->DriveComboBox1)}) {
    EXPECT_EQ(list->Color(), vcl::clWhite);
    EXPECT_EQ(list->Font().Color(), vcl::clBlack);
    EXPECT_EQ(list->Font().Style(), 0u);
  }
  EXPECT_EQ(Form1->DirectoryListBox1->ItemHeight(), 16);
  EXPECT_EQ(Form1->DirectoryListBox1->Directory(), folder.Path().string())
      << "starts on the current directory";
  EXPECT_EQ(Form1->DriveComboBox1->DirList(), nullptr);
  EXPECT_EQ(Form1->Button1->Caption(), "Create");
  EXPECT_EQ(Form1->Button2->Caption(), "Install");
  EXPECT_EQ(Form1->Edit1->Text(), "");

  // focusWidget() is null while no window of the application has the keyboard focus, so the window
  // has to be active before the Tab presses start.
  QApplication::setActiveWindow(Form1->Widget());
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form1->Widget()));
  Form1->DirectoryListBox1->SetFocus();
  // The focus starts on places[0], so press 1 should reach places[1]. Press 5 gives 5 % 5 = 0,
  // which checks that Tab wraps round to the directory list.
  for (std::size_t i = 1; i <= std::size(places); ++i) {
    const Place& expected = places[i % std::size(places)];
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on a widget inside the control, so a descendant of the control's widget
    // counts as well.
    EXPECT_TRUE(focus == expected.control->Widget() ||
                expected.control->Widget()->isAncestorOf(focus))
        << "after " << i << " Tab presses, " << expected.control->Name()
        << " should have the focus";
  }
}

// Presses Create three times: with no name, with a new name and with the same name again. The
// list, the target and the process's current directory are followed separately, because the second
// press moves the last of them but not the target.
TEST_F(DirectoryPage, CreateMakesTheNamedDirectoryInsideTheChosenOneAndKeepsTheChoice) {
  StartUpWithArchive();
  vcl::TDirectoryListBox* list = Form1->DirectoryListBox1;
  // Copies the rows' texts on each call, so that a list taken before a press can be compared with
  // one taken after it.
  auto rows = [list] {
    std::vector<std::string> names;
    for (int i = 0; i < list->ItemCount(); ++i) names.push_back(list->Items(i));
    return names;
  };
  QTest::mouseClick(Form1->Label2->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
  const std::vector<std::string> before = rows();

  Press(Form1->Button1);  // the field is empty
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing shows";
  EXPECT_EQ(std::filesystem::current_path(), folder.Path());

  Form1->Edit1->SetText("Games");
  Press(Form1->Button1);
  EXPECT_TRUE(std::filesystem::is_directory(folder / "Games"));
  std::vector<std::string> after = rows();
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_NE(std::find(after.begin(), after.end(), "Games"), after.end());
  EXPECT_EQ(list->Directory(), folder.Path().string()) << "the target stays as it was";
  // The selection is checked by path and not by row number, since a new row may shift the numbers.
  EXPECT_EQ(list->GetItemPath(list->ItemIndex()), folder.Path().string());
  // From here on a relative path no longer starts at the test's folder, which is why the checks on
  // disk use full paths.
  EXPECT_EQ(std::filesystem::current_path(), folder / "Games");
  EXPECT_EQ(Form1->Edit1->Text(), "Games");

  // The answer is arranged before the press because the box comes up during it. The current
  // directory is now Games itself, so the error also shows that the name is taken from the chosen
  // directory: from the current one, Games/Games would still be free.
  SeenBox seen;
  AnswerNextBox(seen);
  Press(Form1->Button1);  // Games exists now
  EXPECT_EQ(seen.title, vcl::Application->Title());
  EXPECT_EQ(seen.text, "I/O error 183.");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(rows(), after);
  EXPECT_TRUE(Form1->Panel1->Showing()) << "the program goes on";
  EXPECT_EQ(Form1->Edit1->Text(), "Games");
}

TEST_F(DirectoryPage, AFailingStepOfCreateShowsItsErrorAndLeavesTheListAsItWas) {
  StartUpWithArchive();
  folder.Write("plain file", "");
  const std::string absolute = (folder / "absolute").string();
  struct Case {
    std::string name;
    std::string text;
    bool created;  // the directory is made before the step that fails
  };
  const Case cases[] = {
      {"no/such/folder", "Invalid filename.", false},  // a folder on the way is missing
      {"plain file", "I/O error 183.", false},
      {std::string(300, 'n'), "I/O error 206.", false},
      // Made where it points; the chosen directory + "/" + that path is no directory.
      {absolute, "Invalid filename.", true},
  };
  QTest::mouseClick(Form1->Label2->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
  // Counted once before the loop, so a row added by one case would also show up in the cases after
  // it.
  const int rowsBefore = Form1->DirectoryListBox1->ItemCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Form1->Edit1->SetText(c.name);
    // A new record for each case, so the text of the previous box cannot satisfy this one.
    SeenBox seen;
    AnswerNextBox(seen);
    Press(Form1->Button1);
    EXPECT_EQ(seen.text, c.text);
    EXPECT_EQ(seen.title, vcl::Application->Title());
    // In the last case the new directory does lie in the listed folder, yet its row is missing,
    // because the step that fails comes before the list is read again.
    EXPECT_EQ(Form1->DirectoryListBox1->ItemCount(), rowsBefore) << "not rebuilt";
    EXPECT_EQ(Form1->Edit1->Text(), c.name);
    // The 300-character name makes the lookup itself fail. With an error code that counts as "no
    // directory", where the other overload would throw.
    std::error_code tooLong;
    EXPECT_EQ(std::filesystem::is_directory(c.name, tooLong), c.created);
  }
  EXPECT_EQ(Form1->DirectoryListBox1->Directory(), folder.Path().string());
}

TEST_F(DirectoryPage, CreateInADirectoryWithoutWriteAccessIsDenied) {
  StartUpWithArchive();
  using std::filesystem::perms;
  // Others may pass through the folder but not write into "locked", so the press reaches the
  // MkDir step when run without root's rights.
  std::filesystem::permissions(folder.Path(), perms::others_exec,
                               std::filesystem::perm_options::add);
  // The directory is made first and then loses its write bits, as permissions() replaces the mode
  // by default. The result is 0505: neither its owner nor others can create anything in it.
  std::filesystem::create_directory(folder / "locked");
  std::filesystem::permissions(folder / "locked", perms::owner_read | perms::owner_exec |
                                                      perms::others_read | perms::others_exec);
  Form1->DirectoryListBox1->SetDirectory((folder / "locked").string());
  Form1->Edit1->SetText("new");
  // The block runs in a child process, so giving up root's rights and halting do not touch this
  // one. Exit code 0 shows that the program got past the press, and the pattern is matched against
  // what the child wrote to stderr.
  EXPECT_EXIT(
      {
        DropRootRights();
        SeenBox seen;
        AnswerNextBox(seen, true);
        Press(Form1->Button1);
        vcl::Halt(0);
      },
      testing::ExitedWithCode(0), ": File access denied\\.;");
  // Both processes see the same disk, so the parent can check what the child's press left there.
  EXPECT_FALSE(std::filesystem::exists(folder / "locked" / "new"));
}

TEST_F(DirectoryPage, PickingAnotherDriveChangesNeitherTheListNorTheTarget) {
  StartUpWithArchive();
  vcl::TDriveComboBox* drives = Form1->DriveComboBox1;
  // Two drives, whatever this machine mounts: the root and one at the test's folder.
  drives->ReadDrives({{"/", "/dev/sda1", "ext4"}, {folder.Path().string(), "/dev/sdb1", "ext4"}},
                     folder.Path());
  // The box has to start on the folder's drive, or picking "/" below would be no change and the
  // test would prove nothing.
  ASSERT_EQ(drives->Drive(), folder.Path().string());
  auto rows = [] {
    std::vector<std::string> names;
    for (int i = 0; i < Form1->DirectoryListBox1->ItemCount(); ++i)
      names.push_back(Form1->DirectoryListBox1->Items(i));
    return names;
  };
  const std::vector<std::string> before = rows();

  drives->SetDrive("/");  // as the user picks it
  EXPECT_EQ(drives->Drive(), "/");
  EXPECT_EQ(Form1->DirectoryListBox1->Directory(), folder.Path().string());
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(std::filesystem::current_path(), folder.Path());
}

TEST(ArchiveLocation, TheArchiveLiesInTheExecutablesDirectoryWhateverItsLength) {
  // 1 + 300 + 8 = 309 characters before the file name, so a path cut at 255 would lose its end and
  // the comparison would fail. The last case puts dots in the folder and in the program's name,
  // which must not be taken for the end of the directory.
  const std::string deep = "/" + std::string(300, 'd') + "/release";
  struct Case {
    std::string executable;
    std::string archive;
  };
  const Case cases[] = {
      {"/opt/release/install", "/opt/release/disk1.rar"},
      {"/install", "/disk1.rar"},  // the root
      {deep + "/install", deep + "/disk1.rar"},
      {"/opt/re.lease/install.bin", "/opt/re.lease/disk1.rar"},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveBeside(c.executable, "disk1.rar"), c.archive);
}

}  // namespace
