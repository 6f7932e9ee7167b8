/*
 * Checks the installer's start-up, from reading install.ini to the window on screen, together with
 * the artwork and icon it uses. Tests of a normal start call StartUp with the sample text and then
 * inspect Form1, Form2 and the recorded music calls. Tests that expect a message box call
 * AnswerNextBox before creating Form1, because the box appears while the form is being created.
 * Where the program has to end, the start-up runs in a death test, which is judged by its exit
 * code and its standard error.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>

#include "InstallerWindowTest.h"
#include "ModalBox.h"
#include "Unprivileged.h"
#include "os/Screen.h"
#include "vcl/Graphics.h"

namespace {

using WindowStartUp = InstallerWindowTest;

TEST_F(WindowStartUp, EveryRowHoldsTheFilesTextAtItsPlaceInItsFont) {
  StartUp(kSampleIni);
  // The title comes first, then ten description rows. The empty third entry is a blank line of the
  // file; the seven at the end have no line in it.
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Sample Release 2.0", "First line", "", "Third line",
                                              "", "", "", "", "", "", ""}));
  vcl::TLabel* const rows[] = {Form1->Label5,  Form1->Label6,  Form1->Label7,  Form1->Label8,
                               Form1->Label9,  Form1->Label10, Form1->Label11, Form1->Label12,
                               Form1->Label13, Form1->Label14, Form1->Label15};
  for (int i = 0; i < 11; ++i) {
    vcl::TLabel* row = rows[i];
    SCOPED_TRACE(row->Name());
    EXPECT_EQ(row->Left(), 176);
    // The title sits at 54 and the description rows follow 16 pixels apart: the first at 72, the
    // second at 88, the tenth at 216.
    EXPECT_EQ(row->Top(), i == 0 ? 54 : 72 + 16 * (i - 1));
    EXPECT_EQ(row->Font().Height(), i == 0 ? -13 : -11);
    EXPECT_EQ(row->Font().Color(), i == 0 ? vcl::clWhite : vcl::clSilver);
    EXPECT_EQ(row->Font().Style(), vcl::fsBold);
    EXPECT_EQ(row->Font().Name(), "MS Sans Serif");
    EXPECT_TRUE(row->Transparent());
    EXPECT_TRUE(row->AutoSize());
    EXPECT_TRUE(row->Showing());
    // The design's captions contain this text, so finding it would mean that a row was never
    // overwritten, not even with an empty line.
    EXPECT_EQ(row->Caption().find("Description Line"), std::string::npos);
  }
  EXPECT_EQ(Form1->RAR1->ArchiveName(), "sample.rar") << "in place of the design's disk1.rar";
}

TEST_F(WindowStartUp, TheWindowIsBorderless400By300CentredWithBothPanelsHidden) {
  StartUp(kSampleIni);
  QWidget* window = Form1->Widget();
  EXPECT_EQ(Form1->Width(), 400);
  EXPECT_EQ(Form1->Height(), 300);
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(Form1->BorderStyle(), vcl::bsNone);
  // Centred on the screen, as on the NT family.
  EXPECT_EQ(Form1->Left(), (os::GetSystemMetrics(os::SM_CXSCREEN) - 400) / 2);
  // On a 1024 by 768 screen the window would be at 312, 234.
  EXPECT_EQ(Form1->Top(), (os::GetSystemMetrics(os::SM_CYSCREEN) - 300) / 2);
  // Both panels occupy the same rectangle, which ends at 382 across and 253 down, inside the
  // window.
  for (vcl::TPanel* panel : {Form1->Panel1, Form1->Panel2}) {
    EXPECT_FALSE(panel->Visible());
    EXPECT_FALSE(panel->Showing());
    EXPECT_EQ(panel->Left(), 172);
    EXPECT_EQ(panel->Top(), 52);
    EXPECT_EQ(panel->Width(), 210);
    EXPECT_EQ(panel->Height(), 201);
    EXPECT_EQ(panel->Color(), vcl::clBlack);
    EXPECT_FALSE(panel->Ctl3D());
  }
  EXPECT_EQ(Form1->Image1->Picture().size(), QSize(400, 300));
  // The picture must keep its palette; a conversion to true colour on loading would fail here and
  // in the colour count.
  EXPECT_EQ(Form1->Image1->Picture().format(), QImage::Format_Indexed8);
  EXPECT_EQ(Form1->Image1->Picture().colorCount(), 256);
  // The application's title names the window; its caption "Form1" shows nowhere.
  EXPECT_EQ(Form1->Caption(), "Form1");
  EXPECT_EQ(window->windowTitle().toStdString(), vcl::Application->Title());
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_FALSE(Form2->Visible()) << "the information window is created hidden";
}

TEST(Artwork, IsAnUncompressed256ColourBitmapAndTheIconHas16Colours) {
  QFile bitmap(":/resources/artwork.bmp");
  ASSERT_TRUE(bitmap.open(QIODevice::ReadOnly));
  QByteArray bytes = bitmap.readAll();
  // 14 bytes of file header, 40 of info header, 256 palette entries of 4 bytes and 400 * 300
  // pixels of one byte make 121078. Rows of 400 bytes need no padding, being a multiple of four.
  ASSERT_EQ(bytes.size(), 121078);
  // Reads a little-endian number, highest byte first: 90 01 00 00 gives 0x190, which is 400. It
  // refers to `bytes` itself, so after the reassignment below it reads the icon.
  auto field = [&](int offset, int width) {
    unsigned value = 0;
    for (int i = width - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
  };
  EXPECT_EQ(bytes.left(2), "BM");
  EXPECT_EQ(field(18, 4), 400u);
  EXPECT_EQ(field(22, 4), 300u);
  EXPECT_EQ(field(28, 2), 8u) << "bits per pixel";
  EXPECT_EQ(field(30, 4), 0u) << "uncompressed";

  QFile iconFile(":/resources/MAINICON");
  ASSERT_TRUE(iconFile.open(QIODevice::ReadOnly));
  bytes = iconFile.readAll();
  // An icon's 6-byte header and one 16-byte directory entry take 22 bytes, so the fields read
  // below are in range.
  ASSERT_GE(bytes.size(), 22);
  EXPECT_EQ(field(4, 2), 1u) << "one image";
  EXPECT_EQ(field(6, 1), 32u);
  EXPECT_EQ(field(7, 1), 32u);
  EXPECT_EQ(field(8, 1), 16u) << "colours";
  EXPECT_EQ(field(12, 2), 4u) << "bits per pixel";
  EXPECT_EQ(QImage(":/resources/MAINICON").size(), QSize(32, 32)) << "and it reads";
}

TEST_F(WindowStartUp, TheStepsRunInOrderAndTheWayOutStopsTheMusic) {
  StartUp(kSampleIni);
  EXPECT_EQ(MusicCalls(), std::vector<std::string>{"start"});
  // The forms go in the reverse of their creation order, and each pointer is cleared so that none
  // is left to a freed form. The stop is looked for only after both are gone.
  if (Form2 != nullptr) Form2->Free();
  Form2 = nullptr;
  if (Form1 != nullptr) Form1->Free();
  Form1 = nullptr;
  EXPECT_EQ(MusicCalls(), (std::vector<std::string>{"start", "stop"}));
}

TEST_F(WindowStartUp, AReadErrorAfterOpeningShowsTheErrorBoxAndStartUpGoesOn) {
  // The process's memory file opens as a file and fails at the first read.
  std::filesystem::create_symlink("/proc/self/mem", folder / "install.ini");
  SeenBox seen;
  // Has to come before CreateForm, which shows the box and waits for its answer.
  AnswerNextBox(seen);
  vcl::Application->CreateForm(Form1);
  vcl::Application->CreateForm(Form2);

  EXPECT_EQ(seen.title, vcl::Application->Title());
  // EIO is 5 on Linux, so the text reads "I/O error 1005."
  EXPECT_EQ(seen.text, "I/O error " + std::to_string(1000 + EIO) + ".");
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(Rows()[0], "Program Title") << "the remaining steps do not run";
  EXPECT_EQ(Rows()[10], "Description Line 10");
  EXPECT_EQ(Form1->RAR1->ArchiveName(), "disk1.rar");
  EXPECT_TRUE(MusicCalls().empty());
  // Centring is among the steps that did not run, so the form keeps this position.
  EXPECT_EQ(Form1->Left(), 241);
  EXPECT_EQ(Form1->Top(), 138);
  ASSERT_NE(Form2, nullptr) << "the program runs on";
}

TEST_F(WindowStartUp, FilesThatCannotBeReadEndTheProgramWithAWarning) {
  struct Case {
    const char* name;
    std::function<void(ReleaseFolder&)> prepare;
    const char* message;
  };
  // A directory counts as a missing file. LF line ends give the other message, since the file is
  // found but its first line is not the title marker.
  const Case cases[] = {
      {"missing", [](ReleaseFolder&) {}, "Install.ini is missing!"},
      {"a directory",
       [](ReleaseFolder& f) { std::filesystem::create_directory(f / "install.ini"); },
       "Install.ini is missing!"},
      {"wrong first line", [](ReleaseFolder& f) { f.Write("install.ini", "[TITEL]\r\n"); },
       "Error in ini file!"},
      {"LF line ends",
       [](ReleaseFolder& f) { f.Write("install.ini", "[TITLE]\nT\n[DESCRIPTION]\n"); },
       "Error in ini file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The child process prepares the folder, answers the box and must exit with code 0. Its music
    // calls cannot be seen from here, so the stop is recognised by the line it writes to standard
    // error. The final $ allows nothing after that line, so "start-up went on" would fail the
    // match.
    EXPECT_EXIT(
        {
          c.prepare(folder);
          SeenBox seen;
          AnswerNextBox(seen, true);
          vcl::Application->CreateForm(Form1);
          std::fprintf(stderr, "start-up went on\n");
        },
        testing::ExitedWithCode(0),
        std::string("box Warning: ") + c.message + "; other windows: 0\nmusic stopped\n$");
  }
}

TEST_F(WindowStartUp, AnUnreadableFileIsMissing) {
  folder.Write("install.ini", kSampleIni);
  ::chmod((folder / "install.ini").c_str(), 0);
  // Others may look into the folder, so that only the file's own mode keeps them out.
  std::filesystem::permissions(folder.Path(), std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  // Root may read a file whatever its mode, so the rights are dropped first, and only in the
  // child; the test process keeps its own.
  EXPECT_EXIT(
      {
        DropRootRights();
        SeenBox seen;
        AnswerNextBox(seen, true);
        vcl::Application->CreateForm(Form1);
      },
      testing::ExitedWithCode(0), "box Warning: Install.ini is missing!");
}

TEST_F(WindowStartUp, DraggingOnTheArtworkShowsNoDropAndMovesNothing) {
  StartUp(kSampleIni);
  QWidget* artwork = Form1->Image1->Widget();
  QPoint place = Form1->Widget()->pos();
  QTest::mousePress(artwork, Qt::LeftButton, {}, QPoint(100, 100));
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  // Built by hand so that the event reports the left button as held during the move, which makes
  // it a drag: 200 pixels right and 80 up from the press.
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 20), artwork->mapToGlobal(QPointF(300, 20)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(artwork, &move);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  QTest::mouseRelease(artwork, Qt::LeftButton, {}, QPoint(300, 20));
  // An override cursor applies to the whole application, so the release has to take it away again.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Form1->Widget()->pos(), place);
}

}  // namespace
