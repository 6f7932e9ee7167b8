// The Install button and the progress page: the run through the real library, the page's
// states, the labels, and what ends a run.
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "InstallPageFixture.h"

namespace {

using ProgressPage = InstallPageTest;

// A snapshot of what the window shows. The defaulted comparison lets a test compare a whole page
// at once, and fails if a single field differs.
struct PageState {
  bool directoryPage;
  bool progressPage;
  std::string volume;
  std::string file;
  std::string status;
  bool operator==(const PageState&) const = default;
};

// Fills the members by position: Panel1 is the directory page and Panel2 the progress page. The
// three captions are all strings, so a swapped order would still compile and quietly compare the
// wrong labels.
PageState State() {
  return {Form1->Panel1->Visible(), Form1->Panel2->Visible(), Form1->Volumelabel->Caption(),
          Form1->Volumelabel2->Caption(), Form1->Statuslabel->Caption()};
}

// The volume label holds a path whose folder changes from run to run, so tests compare its last
// component: "/x/disk1.rar" gives "disk1.rar".
std::string Base(const std::string& path) { return std::filesystem::path(path).filename(); }

// Records the page as each per-file event finds it, before the window's own handler runs.
// ProcessMessages pumps at most once a millisecond: after this wait its next call pumps.
void WaitUntilTheNextPumpIsDue() { std::this_thread::sleep_for(std::chrono::microseconds(1100)); }

// Wraps the component's two per-file handlers with ones that take a snapshot and pass the event
// on. The new handlers hold a pointer to the log, so it must not be copied or moved and has to
// live until the run's last event.
class EventLog {
 public:
  // Takes over whatever handlers are set at this moment, so the window must be started first. A
  // test that wants its own handler as well sets it before making the log; set afterwards, it
  // would wrap the log's handler and act before the snapshot.
  EventLog() {
    extracting_ = Form1->RAR1->OnExtracting;
    extract_ = Form1->RAR1->OnExtract;
    // The snapshot comes before the call, so it shows the page as the previous event left it; the
    // other way round, the first entry would already carry the first file's name.
    Form1->RAR1->OnExtracting = [this](vcl::TObject* sender, RARHeaderData file) {
      states.push_back(State());
      extracting_(sender, file);
    };
    Form1->RAR1->OnExtract = [this](vcl::TObject* sender, RARHeaderData file, bool result) {
      states.push_back(State());
      extract_(sender, file, result);
    };
  }
  // Two entries per file extracted in turn: the even index is its start, the odd one its end. With
  // three files, states[2] is the start of the second and states[5] the end of the third.
  std::vector<PageState> states;

 private:
  TFileBeingExtracted extracting_;
  TFileExtracted extract_;
};

TEST_F(ProgressPage, LabelsSitAtTheirPlacesInTheirColoursAndStartEmpty) {
  StartUpWithArchive();
  struct Label {
    vcl::TLabel* label;
    QRect bounds;
    const char* caption;
    bool bold;
    vcl::TColor colour;
  };
  // A width of 0 marks a caption that must be transparent and whose size is not compared. The
  // other three must be opaque black boxes of exactly 177 by 13 that do not grow with their text.
  const Label labels[] = {{Form1->Label19, {10, 6, 0, 0}, "Current Archive:", true, vcl::clWhite},
                          {Form1->Volumelabel, {16, 24, 177, 13}, "", false, vcl::clWhite},
                          {Form1->Label21, {10, 46, 0, 0}, "Current File:", true, vcl::clWhite},
                          {Form1->Volumelabel2, {17, 64, 177, 13}, "", false, vcl::clWhite},
                          {Form1->Statuslabel, {25, 104, 177, 13}, "", false, vcl::clYellow}};
  for (const Label& l : labels) {
    SCOPED_TRACE(l.label->Name());
    EXPECT_EQ(l.label->Parent(), Form1->Panel2);
    EXPECT_EQ(l.label->Left(), l.bounds.left());
    EXPECT_EQ(l.label->Top(), l.bounds.top());
    EXPECT_EQ(l.label->Caption(), l.caption);
    EXPECT_EQ(l.label->Font().Height(), -11);
    EXPECT_EQ(l.label->Font().Style(), l.bold ? vcl::fsBold : 0u);
    EXPECT_EQ(l.label->Font().Color(), l.colour);
    const bool fixed = l.bounds.width() > 0;
    EXPECT_EQ(l.label->Transparent(), !fixed);
    if (fixed) {
      EXPECT_FALSE(l.label->AutoSize());
      EXPECT_EQ(l.label->Width(), l.bounds.width());
      EXPECT_EQ(l.label->Height(), l.bounds.height());
      EXPECT_EQ(l.label->Color(), vcl::clBlack);
    }
  }
}

TEST_F(ProgressPage, ARunShowsEachFileAndVolumeAndEndsComplete) {
  // The first two files are larger than a 2000-byte volume, so the run has to cross volumes in the
  // middle of a file. The assertion on the number of volumes guards that premise.
  std::vector<mkrar::Item> items = {File("readme.txt", std::string(3000, 'r')),
                                    File("data/level1.dat", std::string(5000, 'l')),
                                    File("data/level2.dat", "two")};
  std::vector<std::string> volumes = WriteArchive(items, 2000);
  ASSERT_GE(volumes.size(), 3u);
  StartUpWithArchive();
  EventLog log;
  Install();

  EXPECT_EQ(Installed(),
            (std::map<std::string, std::string>{{"readme.txt", std::string(3000, 'r')},
                                                {"data/level1.dat", std::string(5000, 'l')},
                                                {"data/level2.dat", "two"}}));
  EXPECT_EQ(Form1->RAR1->TargetDir(), target().string());
  ASSERT_EQ(log.states.size(), 6u) << "before and after each file";
  EXPECT_EQ(log.states.front(), (PageState{false, true, "", "", ""}))
      << "the progress page shows, empty, before the first file";
  for (const PageState& state : log.states) {
    EXPECT_FALSE(state.directoryPage);
    EXPECT_TRUE(state.progressPage);
    EXPECT_EQ(state.status, "");
  }
  // Index 1 is taken as the first file's end event arrives, before the window handles it, so both
  // labels were filled earlier, while that file was being started.
  EXPECT_EQ(log.states[1].file, "readme.txt");
  EXPECT_EQ(Base(log.states[1].volume), "disk1.rar");
  PageState done = State();
  // Compares the last ten characters, the length of "level2.dat", which leaves the folder part and
  // its separator open. A caption shorter than ten would make substr throw, which also fails the
  // test.
  EXPECT_EQ(done.file.substr(done.file.size() - 10), "level2.dat");
  EXPECT_EQ(Base(done.volume), Base(volumes.back())) << "the file's last volume";
  EXPECT_EQ(done.status, "Installation complete");
  EXPECT_TRUE(done.progressPage);
  EXPECT_FALSE(done.directoryPage);

  // The status is drawn yellow on black.
  QImage status = Form1->Statuslabel->Widget()->grab().toImage();
  int yellow = 0;
  for (int y = 0; y < status.height(); ++y)
    for (int x = 0; x < status.width(); ++x) {
      QColor pixel = status.pixelColor(x, y);
      // Smoothed letter edges blend into the black, so the limits accept a nearly pure yellow and
      // the test asks for more than 20 such pixels rather than an exact count.
      if (pixel.red() > 200 && pixel.green() > 200 && pixel.blue() < 80) ++yellow;
    }
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(status.pixelColor(status.width() - 1, 0), QColor(Qt::black));
}

TEST_F(ProgressPage, ASecondRunStartsWithTheFirstRunsTexts) {
  WriteArchive({File("a.txt", std::string(3000, 'a')), File("b.txt", std::string(3000, 'b'))},
               2000);
  StartUpWithArchive();
  Install();
  const PageState first = State();
  ASSERT_EQ(first.status, "Installation complete");
  // If the first run ended in disk1.rar, a label left over from it would look the same as one
  // freshly set, and the comparisons below would prove nothing.
  ASSERT_NE(Base(first.volume), "disk1.rar") << "the run ends in another volume than it starts";
  // Emptying the target makes the file count at the end speak for the second run alone.
  std::filesystem::remove_all(target());
  std::filesystem::create_directory(target());

  // What the user sees when the first file's event lets the messages through: the new
  // file's name already, the volume label not yet. A message posted as that event begins is
  // delivered by its pump, which the wait makes due.
  std::optional<PageState> seenAtFirstFile;
  // The capture copies the window's handler before the assignment replaces it. The log made below
  // wraps this one, so an event passes through the log, then this handler, then the window's own.
  Form1->RAR1->OnExtracting = [extracting = Form1->RAR1->OnExtracting, &seenAtFirstFile](
                                  vcl::TObject* sender, RARHeaderData file) {
    if (std::string(file.FileName) == "a.txt") {
      // Posted rather than called: reading the page here would still show the old file name, as
      // the window's handler has not run yet. The reference stays valid because the variable
      // outlives the run.
      QMetaObject::invokeMethod(
          qApp, [&seenAtFirstFile] { seenAtFirstFile = State(); }, Qt::QueuedConnection);
      WaitUntilTheNextPumpIsDue();
    }
    extracting(sender, file);
  };
  EventLog log;
  Install();
  ASSERT_FALSE(log.states.empty());
  EXPECT_EQ(log.states.front(), (PageState{false, true, first.volume, first.file, first.status}));
  ASSERT_TRUE(seenAtFirstFile);
  // Against the log's first entry only the file name differs; volume and status are still those of
  // the first run.
  EXPECT_EQ(*seenAtFirstFile, (PageState{false, true, first.volume, "a.txt", first.status}));
  EXPECT_EQ(Installed().size(), 2u);
  EXPECT_EQ(State().status, "Installation complete");
}

// Enough files that the run lasts many times the millisecond in which ProcessMessages looks again.
std::vector<mkrar::Item> ManySmallFiles() {
  // The files are named "0" to "199" in archive order. Tests rely on this: "0" marks the start of
  // a run and "199" is the last name shown.
  std::vector<mkrar::Item> items(200);
  for (std::size_t i = 0; i < items.size(); ++i) {
    items[i].name = std::to_string(i);
    items[i].data = "data";
  }
  return items;
}

// Clicks the Exit link once the run's 20th file is written, while the library makes files
// ahead on a thread of its own; the click is delivered by the pump of that file's event.
void ClickExitAfterTheTwentiethFile() {
  // The component calls a copy of its handler: the count lives beside it.
  Form1->RAR1->OnExtract = [extract = Form1->RAR1->OnExtract, written = std::make_shared<int>(0)](
                               vcl::TObject* sender, RARHeaderData file, bool result) {
    // Testing for equality makes the click happen once, though the count goes on rising. The zero
    // timer holds the click back until messages are pumped, which the window's handler does when
    // called below.
    if (++*written == 20) {
      QTimer::singleShot(
          0, [] { QTest::mouseClick(Form1->Label4->Widget(), Qt::LeftButton, {}, QPoint(4, 4)); });
      WaitUntilTheNextPumpIsDue();
    }
    extract(sender, file, result);
  };
}

TEST_F(ProgressPage, ALinkClickedDuringARunTakesEffectBetweenTwoFiles) {
  WriteArchive(ManySmallFiles());
  StartUpWithArchive();
  // The About link, clicked while the first file is on its way.
  QTimer::singleShot(
      0, [] { QTest::mouseClick(Form1->Label3->Widget(), Qt::LeftButton, {}, QPoint(4, 4)); });
  EventLog log;
  Install();
  // 200 files with two events each. The full count shows that leaving the page did not cut the run
  // short.
  ASSERT_EQ(log.states.size(), 400u);
  EXPECT_TRUE(log.states.front().progressPage);
  EXPECT_FALSE(log.states.back().progressPage) << "hidden while the run went on";
  EXPECT_EQ(Form1->Label5->Caption(), "Brivanth Installer") << "the About page";
  EXPECT_FALSE(Form1->Panel1->Visible());
  EXPECT_FALSE(Form1->Panel2->Visible());
  EXPECT_EQ(Installed().size(), 200u) << "the run went on";
  // The final text is set although its page is hidden, so it would be there when the page is shown
  // again.
  EXPECT_EQ(Form1->Statuslabel->Caption(), "Installation complete");
}

// Nothing is disabled during a run: the Install link and button start a second run inside
// the first, which goes on once the second is done.
TEST_F(ProgressPage, InstallPressedDuringARunRunsASecondOneInsideIt) {
  WriteArchive(ManySmallFiles());
  StartUpWithArchive();
  int runs = 0;
  Form1->RAR1->OnExtracting = [extracting = Form1->RAR1->OnExtracting, &runs](vcl::TObject* sender,
                                                                              RARHeaderData file) {
    // The first file's name marks a new run. The name is tested first, so `runs` counts starts of
    // runs and not files; comparing with 1 keeps the inner run from starting a third.
    if (std::string(file.FileName) == "0" && ++runs == 1)
      QTimer::singleShot(0, [] {
        // Runs inside the outer run's message pump. The link brings back the directory page, and
        // the button's click returns when the inner run is over; then the outer run continues with
        // its first file.
        QTest::mouseClick(Form1->Label2->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
        Press(Form1->Button2);
      });
    extracting(sender, file);
  };
  Install();
  EXPECT_EQ(runs, 2);
  // Both runs write the same 200 names into the same target, so the second adds none; the contents
  // are checked because each file is written twice.
  EXPECT_EQ(Installed().size(), 200u);
  for (const auto& [name, contents] : Installed()) EXPECT_EQ(contents, "data") << name;
  EXPECT_TRUE(Form1->Panel2->Visible());
  EXPECT_FALSE(Form1->Panel1->Visible());
  EXPECT_EQ(Form1->Statuslabel->Caption(), "Installation complete");
  EXPECT_EQ(Form1->Volumelabel2->Caption(), "199");
}

TEST_F(ProgressPage, ALongNameIsCutAtTheLabelsRightEdge) {
  const std::string name(200, 'W');
  WriteArchive({File(name, "x")});
  StartUpWithArchive();
  Install();
  // The caption keeps all 200 letters; the cut happens in drawing alone, which is why the rest of
  // the test looks at pixels.
  ASSERT_EQ(Form1->Volumelabel2->Caption(), name);
  EXPECT_EQ(Form1->Volumelabel2->Width(), 177);
  EXPECT_EQ(Form1->Volumelabel2->Height(), 13);
  // Letters reach the label's last columns; the panel beside the label stays black.
  QImage page = Form1->Panel2->Widget()->grab().toImage();
  // Counts light pixels in the rows of the label (64 to 76) from `left` up to but not including
  // `right`. The label covers columns 17 to 193, so 182 to 193 must hold some white and 194
  // onwards none. This takes one image pixel per unit of the panel.
  auto whiteIn = [&page](int left, int right) {
    int count = 0;
    for (int y = 64; y < 64 + 13; ++y)
      for (int x = left; x < right; ++x) count += page.pixelColor(x, y).lightness() > 128;
    return count;
  };
  EXPECT_GT(whiteIn(17 + 177 - 12, 17 + 177), 0);
  EXPECT_EQ(whiteIn(17 + 177, page.width()), 0);
}

TEST_F(ProgressPage, AMissingArchiveEndsTheProgramOnTheDirectoryPage) {
  // Gives the second case a path that exists but is a directory, so a check for mere existence
  // would not be enough.
  folder.Write("directory.rar/inside", "");
  for (const char* archive : {"absent.rar", "directory.rar"}) {
    SCOPED_TRACE(archive);
    // The block runs in a child process, so the window and exit procedures made there do not touch
    // this one. The exit code is 0 even after an error, so the proof lies in stderr: Panel1 still
    // visible means the check precedes the change of page, and the closing "$" leaves no room for
    // the handler's line after the listing.
    EXPECT_EXIT(
        {
          PrintTheInstalledFilesAtTheEnd();
          StartUpWithArchive(archive);
          AnswerNextBoxPrintingThePage();
          Install();
          std::fprintf(stderr, "the handler went on\n");
        },
        testing::ExitedWithCode(0),
        "box Warning: Missing RAR file!; page: Panel1 1, Panel2 0, status ''\nmusic stopped\n"
        "installed: \n$");
  }
}

TEST_F(ProgressPage, AReadOnlyArchivePassesThePresenceCheck) {
  std::vector<std::string> volumes = WriteArchive({File("a.txt", "a")});
  // Leaves no write permission for anyone, so a presence check that opened the archive for writing
  // would be refused for an ordinary user.
  std::filesystem::permissions(volumes[0], std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
  StartUpWithArchive();
  Install();
  EXPECT_EQ(Installed().size(), 1u);
  EXPECT_EQ(Form1->Statuslabel->Caption(), "Installation complete");
}

TEST_F(ProgressPage, AnErrorDuringTheRunEndsItWithItsTextAndKeepsTheFilesWritten) {
  mkrar::Item damaged = File("second.txt", "damaged");
  // The recorded checksum does not fit the data, so the error shows up in the second file, after
  // the first is complete. The listing must then hold first.txt alone: the damaged file is not
  // kept and the third is never reached.
  damaged.crcOverride = 0x12345678;
  WriteArchive({File("first.txt", "whole"), damaged, File("third.txt", "never")});
  EXPECT_EXIT(
      {
        PrintTheInstalledFilesAtTheEnd();
        StartUpWithArchive();
        AnswerNextBoxPrintingThePage();
        Install();
      },
      testing::ExitedWithCode(0),
      "box Warning: CRC error, data damaged; page: Panel1 0, Panel2 1, status ''\n"
      "music stopped\ninstalled: first.txt=whole \n$");
}

// An archive whose names are encrypted too, in three volumes: three wrong answers end the run
// with "Wrong password", Cancel with "Missing password", and nothing is installed.
TEST_F(ProgressPage, APasswordThatIsNeverRightEndsTheRunWithItsTextAndNothingInstalled) {
  mkrar::Options options;
  options.naming = mkrar::Naming::Old;
  options.volumeSize = 2'000;
  options.password = "right";
  options.encryptHeaders = true;
  mkrar::Item big = File("big.bin", std::string(5'000, 'b'));
  ASSERT_EQ(mkrar::WriteArchive((folder / "disk1.rar").string(), {File("a.txt", "a"), big}, options)
                .size(),
            3u);
  // The empty string stands for pressing Cancel, not for an empty password being entered.
  const std::pair<const char*, const char*> cases[] = {{"wrong", "Wrong password"},
                                                       {"", "Missing password"}};
  for (const auto& [answer, text] : cases) {
    EXPECT_EXIT(
        {
          PrintTheInstalledFilesAtTheEnd();
          StartUpWithArchive();
          auto* timer = new QTimer;
          timer->setInterval(5);
          QObject::connect(timer, &QTimer::timeout, [answer] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // QMessageBox is itself a QDialog, so it has to be excluded here and left to the other
            // timer, which answers the warning. This timer is never stopped because the password
            // is asked for repeatedly; a box already answered is hidden and so passed over.
            if (box == nullptr || !box->isVisible() || qobject_cast<QMessageBox*>(box)) return;
            // One line per question: the expected text thereby fixes the number of tries, three
            // for a wrong password and one for Cancel.
            std::fprintf(stderr, "password box\n");
            QLineEdit* edit = box->findChild<QLineEdit*>();
            edit->setText(answer);
            if (*answer != '\0')
              box->accept();
            else
              box->reject();
          });
          timer->start();
          AnswerNextBoxPrintingThePage();
          Install();
        },
        testing::ExitedWithCode(0),
        std::string(*answer != '\0' ? "password box\npassword box\npassword box\n"
                                    : "password box\n") +
            "box Warning: " + text + "; page: Panel1 0, Panel2 1, status ''\n" +
            "music stopped\ninstalled: \n$")
        << text;
  }
}

TEST_F(ProgressPage, AVolumeMissingWhereAFileBeginsEndsTheRunWithItsText) {
  mkrar::Item second = File("second.txt", "on disk 2");
  // The volume size is far above the few bytes of data, so this flag alone causes the split, and
  // it falls exactly between the two files. Removing the second volume therefore leaves first.txt
  // whole.
  second.beginsVolume = true;
  const auto volumes = WriteArchive({File("first.txt", "whole"), second}, 1'000'000);
  ASSERT_EQ(volumes.size(), 2u);
  std::filesystem::remove(volumes[1]);
  EXPECT_EXIT(
      {
        PrintTheInstalledFilesAtTheEnd();
        StartUpWithArchive();
        AnswerNextBoxPrintingThePage();
        Install();
      },
      testing::ExitedWithCode(0),
      "box Warning: File open error; page: Panel1 0, Panel2 1, status ''\n"
      "music stopped\ninstalled: first.txt=whole \n$");
}

TEST_F(ProgressPage, TheExitLinkEndsARunBetweenTwoFiles) {
  WriteArchive(ManySmallFiles());
  EXPECT_EXIT(
      {
        StartUpWithArchive();
        ClickExitAfterTheTwentiethFile();
        vcl::AddExitProc([this] {
          // The click ends the process from inside the run, so the test body never gets to look at
          // the target; the exit procedure does it instead. Exactly 20 whole files means that
          // nothing the library prepared ahead, and no partly written file, is left in the target.
          std::map<std::string, std::string> files = Installed();
          bool whole = std::all_of(files.begin(), files.end(),
                                   [](const auto& file) { return file.second == "data"; });
          std::fprintf(stderr, "installed %zu files, whole: %d\n", files.size(), whole);
        });
        Install();
        std::fprintf(stderr, "the run went on\n");
      },
      testing::ExitedWithCode(0), "(^|\n)music stopped\ninstalled 20 files, whole: 1\n$");
}

}  // namespace
