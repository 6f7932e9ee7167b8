/*
 * Clicks the four text links of the installer window and checks which page shows, what the eleven
 * text rows say and whether the information window is open. A page is told by the visibility of
 * two panels, and the rows are compared with one of two full sets of texts, the release's
 * description or the About text. StartUp has to run first in each test, as it creates both
 * windows. The Exit link ends the process, so its click is tested in a child process.
 */
#include <QApplication>
#include <QTest>

#include "InstallerWindowTest.h"

namespace {

class Links : public InstallerWindowTest {
 protected:
  // The point (4, 4) lies near the label's top left corner, so the click does not depend on how
  // long the caption is.
  void Click(vcl::TLabel* link) {
    QTest::mouseClick(link->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
  }
  // Both panels count: with Panel2 visible as well, neither this nor DescriptionPage() holds.
  bool DirectoryPage() const { return Form1->Panel1->Visible() && !Form1->Panel2->Visible(); }
  bool DescriptionPage() const { return !Form1->Panel1->Visible() && !Form1->Panel2->Visible(); }

  // One entry for each of the eleven rows: the title, three description lines of which the middle
  // one is blank and keeps its row, then seven empty rows.
  const std::vector<std::string> kDescription{
      "Sample Release 2.0", "First line", "", "Third line", "", "", "", "", "", "", ""};
};

std::vector<std::string> AboutRows() {
  return {"Brivanth Installer",
          "",
          "Music: install.xm, made by mkxm",
          "",
          "Code and artwork: Brivanth team",
          "",
          "\xA9 2026 Brivanth. All rights reserved.",
          "",
          "",
          "",
          ""};
}

TEST_F(Links, LookAndPlace) {
  StartUp(kSampleIni);
  struct Link {
    vcl::TLabel* label;
    const char* caption;
    int left, top;
  };
  const Link links[] = {{Form1->Label1, "Info", 24, 176},
                        {Form1->Label2, "Install", 24, 210},
                        {Form1->Label3, "About", 48, 244},
                        {Form1->Label4, "Exit", 88, 270}};
  for (const Link& link : links) {
    SCOPED_TRACE(link.caption);
    EXPECT_EQ(link.label->Caption(), link.caption);
    EXPECT_EQ(link.label->Left(), link.left);
    EXPECT_EQ(link.label->Top(), link.top);
    EXPECT_EQ(link.label->Font().Height(), -13);
    EXPECT_EQ(link.label->Font().Style(), vcl::fsBold);
    EXPECT_EQ(link.label->Font().Color(), vcl::clWhite);
    EXPECT_TRUE(link.label->Transparent());
    EXPECT_EQ(link.label->Widget()->cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST_F(Links, InfoRightAfterStartUpChangesNoRowAndOpensTheInformationWindow) {
  StartUp(kSampleIni);
  Click(Form1->Label1);
  EXPECT_EQ(Rows(), kDescription);
  EXPECT_TRUE(DescriptionPage());
  EXPECT_TRUE(Form2->Visible());
  EXPECT_TRUE(Form2->Showing());
}

TEST_F(Links, AboutThenInstallThenInfoBringsTheDescriptionBack) {
  // Ten description lines fill every row: About has to clear each one it leaves empty.
  const std::vector<std::string> full = {"Ten", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  StartUp(CrLfLines({"[TITLE]", "Ten", "[DESCRIPTION]", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                     "10", "[FILENAME]", "disk1.rar"}));
  // Without all eleven rows filled at the start, the check after About could not show that it
  // clears any.
  ASSERT_EQ(Rows(), full);
  Click(Form1->Label3);
  EXPECT_EQ(Rows(), AboutRows());
  EXPECT_TRUE(DescriptionPage());
  Click(Form1->Label2);
  EXPECT_TRUE(DirectoryPage());
  EXPECT_EQ(Rows(), AboutRows()) << "the rows stay as they are under the panel";
  Click(Form1->Label1);
  EXPECT_TRUE(DescriptionPage());
  EXPECT_EQ(Rows(), full);
  EXPECT_TRUE(Form2->Visible());
}

TEST_F(Links, AboutTwiceGivesTheSameTextsAndLeavesTheInformationWindowAlone) {
  StartUp(kSampleIni);
  Click(Form1->Label3);
  Click(Form1->Label3);
  EXPECT_EQ(Rows(), AboutRows());
  EXPECT_FALSE(Form2->Visible());
  Click(Form1->Label1);
  Click(Form1->Label3);
  EXPECT_TRUE(Form2->Visible()) << "About leaves an open information window open";
}

// Moves the information window to a known place and puts the installer window in front, then
// clicks Info again. Neither the active window nor the position may change.
TEST_F(Links, InfoWhileTheInformationWindowIsOpenDoesNotBringItForward) {
  StartUp(kSampleIni);
  Click(Form1->Label1);
  Form2->Widget()->move(30, 40);
  QTRY_COMPARE(QApplication::activeWindow(), Form2->Widget());  // opened, it becomes active
  // Activation comes through the window system and may arrive late. The pauses let such events
  // settle, so that they are not mistaken for the effect of the clicks below.
  QTest::qWait(50);
  Form1->Widget()->activateWindow();
  QTRY_COMPARE(QApplication::activeWindow(), Form1->Widget());
  QTest::qWait(50);
  ASSERT_EQ(QApplication::activeWindow(), Form1->Widget()) << "the installer window is in front";
  // About changes the rows first, so the description found at the end proves that the Info click
  // did its work although the window stayed behind.
  Click(Form1->Label3);
  Click(Form1->Label1);
  QTest::qWait(50);
  EXPECT_EQ(QApplication::activeWindow(), Form1->Widget());
  EXPECT_EQ(Form2->Widget()->pos(), QPoint(30, 40));
  EXPECT_EQ(Rows(), kDescription);
}

TEST_F(Links, InfoWithAThreeLineDescriptionLeavesTheOtherRowsEmpty) {
  StartUp(CrLfLines(
      {"[TITLE]", "Three", "[DESCRIPTION]", "one", "two", "three", "[FILENAME]", "disk1.rar"}));
  // About writes into the sixth and eighth rows, which lie past the title and its three lines.
  // Info therefore has texts to clear there.
  Click(Form1->Label3);
  Click(Form1->Label1);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Three", "one", "two", "three", "", "", "", "", "", "", ""}));
}

TEST_F(Links, InstallReplacesTheProgressPageWithTheDirectoryPage) {
  StartUp(kSampleIni);
  Form1->Panel1->Hide();  // the progress page, as the Install button leaves it
  Form1->Panel2->Show();
  Click(Form1->Label2);
  EXPECT_TRUE(DirectoryPage());
  Click(Form1->Label2);
  EXPECT_TRUE(DirectoryPage()) << "a second Install changes nothing";
  // Panel1 is still visible from the last Install click, so Info now has both panels to hide.
  Form1->Panel2->Show();
  Click(Form1->Label1);
  EXPECT_TRUE(DescriptionPage()) << "Info hides the progress page too";
}

TEST_F(Links, TheExitLinksMouseHandlersChangeNothingThatShows) {
  StartUp(kSampleIni);
  QImage before = Form1->Widget()->grab().toImage();
  QTest::mouseMove(Form1->Label4->Widget(), QPoint(3, 3));
  // The right button reaches the mouse handlers without being the left click that ends the
  // program.
  QTest::mousePress(Form1->Label4->Widget(), Qt::RightButton, {}, QPoint(3, 3));
  QTest::mouseRelease(Form1->Label4->Widget(), Qt::RightButton, {}, QPoint(3, 3));
  EXPECT_EQ(Form1->Label4->Color(), vcl::clAqua);
  // Lets a pending repaint happen before the second picture is taken. The label's Color reads
  // aqua, yet the window must look the same pixel for pixel.
  QApplication::processEvents();
  EXPECT_EQ(Form1->Widget()->grab().toImage(), before);
}

// The pattern fixes the order on stderr: the information window goes before the music stops. Its
// closing $ fails the test if the line after the Exit click gets printed.
TEST_F(Links, ExitWhileTheInformationWindowIsOpenEndsTheProgram) {
  EXPECT_EXIT(
      {
        StartUp(kSampleIni);
        Click(Form1->Label1);
        Form2->OnDestroy = [](vcl::TObject*) {
          std::fprintf(stderr, "information window destroyed\n");
        };
        Click(Form1->Label4);
        std::fprintf(stderr, "the program went on\n");
      },
      testing::ExitedWithCode(0), "information window destroyed\nmusic stopped\n$");
}

}  // namespace
