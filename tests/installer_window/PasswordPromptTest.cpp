// The password prompt of an encrypted release: the installer window on the scripted double
// of the RAR library, the box answered through its real widgets as a user would.
#include <gmock/gmock.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "ArchiveLocation.h"
#include "InstallerWindowTest.h"
#include "UnrarDouble.h"
#include "os/ModuleFileName.h"

namespace {

using ::testing::Contains;
using ::testing::Not;
using ::testing::StartsWith;

// What the box showed when it came up.
struct SeenPasswordBox {
  std::string title;
  // The texts of all labels found in the box, in the order Qt returns them.
  std::vector<std::string> labels;
  bool masked = false;
  bool editHasFocus = false;
  bool modal = false;
  QPoint centre;  // of its client area
  std::vector<std::string> buttons;
  int editTop = 0;
  std::optional<int> wrongTop;  // of "The password is wrong.", where it shows
};

// Runs the installer window against a double of the RAR library and answers its password boxes
// from a timer. A test calls StartUpWith, then AnswerEachBox, then Install, and afterwards reads
// boxes_ and the double's log.
class PasswordPromptTest : public InstallerWindowTest {
 protected:
  void SetUp() override {
    InstallerWindowTest::SetUp();
    // The double's log and archive outlive a single test, so they are emptied here, or passwords
    // from an earlier test would be counted again.
    unrar_double::Reset();
    std::filesystem::create_directory(folder / "target");
    folder.Write("disk1.rar", "presence check only: the double answers the library's calls");
    const auto programDirectory = std::filesystem::path(os::GetModuleFileName()).parent_path();
    // The archive is looked up beside the running program, here the test binary, so its name is
    // written as a way from there to the test's folder. With the binary in /build/tests and the
    // folder at /tmp/r this gives ../../tmp/r/disk1.rar.
    archiveFileName_ = (std::filesystem::relative(folder.Path(), programDirectory) / "disk1.rar");
  }

  void TearDown() override {
    // The timer goes first because its handler uses this fixture. Deleting a null pointer does
    // nothing, which covers a test that sets no answer.
    delete timer_;
    InstallerWindowTest::TearDown();
  }

  // The release's archive as the double describes it, under the name the Install button
  // hands the library.
  void StartUpWith(std::vector<unrar_double::File> files) {
    // StartUp comes first: SetUp emptied ArchiveFileName, and the next line needs the name from
    // install.ini to describe the archive under the same path.
    StartUp(CrLfLines({"[TITLE]", "Protected", "[DESCRIPTION]", "[FILENAME]", archiveFileName_}));
    unrar_double::SetArchive(ArchiveBeside(os::GetModuleFileName(), ArchiveFileName),
                             {.files = std::move(files)});
  }

  // Answers every password box with `answer` (the user's typing and a last key or click).
  void AnswerEachBox(std::function<void(QDialog&, QLineEdit&)> answer) {
    // The box is modal, so the click that opens it returns only once it is closed. The answer must
    // therefore come from an event handled while the box is up, and a timer delivers one. It keeps
    // running, so a box that comes back is answered too.
    timer_ = new QTimer;
    timer_->setInterval(5);
    QObject::connect(timer_, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // Most ticks find no box, or one not yet on screen, and wait for the next.
      if (box == nullptr || !box->isVisible()) return;
      auto* edit = box->findChild<QLineEdit*>();
      ASSERT_NE(edit, nullptr);
      // Recorded before the answer, as typing changes the box and the last key closes it. An
      // answer can thus read boxes_.size() - 1 as the number of the current showing, counted from
      // 0.
      boxes_.push_back(Describe(*box, *edit));
      answer(*box, *edit);
    });
    timer_->start();
  }

  // Copies everything into plain values, because the box is gone by the time the test makes its
  // checks.
  static SeenPasswordBox Describe(QDialog& box, QLineEdit& edit) {
    SeenPasswordBox seen;
    seen.title = box.windowTitle().toStdString();
    for (QLabel* label : box.findChildren<QLabel*>()) {
      seen.labels.push_back(label->text().toStdString());
      if (label->text() == "The password is wrong.") seen.wrongTop = label->geometry().top();
    }
    seen.editTop = edit.geometry().top();
    seen.masked = edit.echoMode() == QLineEdit::Password;
    // Asks the box for its own focus child, which does not depend on the box's window being the
    // active one.
    seen.editHasFocus = box.focusWidget() == &edit;
    seen.modal = box.windowModality() == Qt::ApplicationModal;
    seen.centre = box.geometry().center();
    // Removes the & that marks a shortcut key, so "&Cancel" compares equal to "Cancel".
    for (QPushButton* button : box.findChildren<QPushButton*>())
      seen.buttons.push_back(button->text().remove('&').toStdString());
    return seen;
  }

  // Walks the user's way through the directory page. The last click comes back when the
  // installation is over, its password boxes included, so tests can check the result right after
  // it.
  void Install() {
    QTest::mouseClick(Form1->Label2->Widget(), Qt::LeftButton, {}, QPoint(4, 4));
    Form1->DirectoryListBox1->SetDirectory((folder / "target").string());
    QTest::mouseClick(Form1->Button2->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
  }

  // Picks the log entries that start with "password " and drops those 9 characters, so "password
  // once" gives "once". The order of the calls is kept.
  static std::vector<std::string> PasswordsHanded() {
    std::vector<std::string> handed;
    for (const std::string& entry : unrar_double::Log())
      if (entry.rfind("password ", 0) == 0) handed.push_back(entry.substr(9));
    return handed;
  }

  std::vector<SeenPasswordBox> boxes_;

 private:
  std::string archiveFileName_;
  // Null until AnswerEachBox makes it; TearDown deletes it.
  QTimer* timer_ = nullptr;
};

void TypeAndPress(QLineEdit& edit, const char* text, Qt::Key key) {
  QTest::keyClicks(&edit, text);
  QTest::keyClick(&edit, key);
}

TEST_F(PasswordPromptTest, TheBoxIsAMaskedPromptCentredOverTheInstallerWindow) {
  StartUpWith({{.name = "readme.txt", .flags = RHDF_ENCRYPTED}});
  AnswerEachBox([](QDialog&, QLineEdit& edit) { TypeAndPress(edit, "x", Qt::Key_Return); });
  Install();
  // Ends the test here if no box came up, since boxes_[0] would not exist.
  ASSERT_EQ(boxes_.size(), 1u);
  const SeenPasswordBox& box = boxes_[0];
  EXPECT_EQ(box.title, "Install");
  EXPECT_THAT(box.labels, Contains("This release is protected by a password."));
  EXPECT_THAT(box.labels, Contains(StartsWith("Password:")));
  EXPECT_THAT(box.buttons, ::testing::UnorderedElementsAre("OK", "Cancel"));
  EXPECT_TRUE(box.masked);
  EXPECT_TRUE(box.editHasFocus);
  EXPECT_TRUE(box.modal);
  const QPoint window = Form1->Widget()->frameGeometry().center();
  // The sum of the horizontal and vertical distance, so one pixel off each way still passes (1 + 1
  // = 2). Centres of sizes in whole pixels can be off by that much through rounding.
  EXPECT_LE((box.centre - window).manhattanLength(), 2)
      << "box centre " << box.centre.x() << "," << box.centre.y() << ", window centre "
      << window.x() << "," << window.y();
}

struct Answer {
  const char* name;
  std::function<void(QDialog&, QLineEdit&)> give;
  // Empty means that no password call is expected at all, which differs from a call with an empty
  // text.
  std::vector<std::string> handed;  // what the library gets
  // GoogleTest finds this by argument lookup and prints the answer's name instead of the raw bytes
  // of the struct.
  friend void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.name; }
};

class PasswordAnswerTest : public PasswordPromptTest,
                           public ::testing::WithParamInterface<Answer> {};

// A single box is expected for each answer, so cancelling must not bring the question up again.
TEST_P(PasswordAnswerTest, OkHandsTheTextOverAndCancelHandsNothing) {
  StartUpWith({{.name = "readme.txt", .flags = RHDF_ENCRYPTED}});
  AnswerEachBox(GetParam().give);
  Install();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(PasswordsHanded(), GetParam().handed);
  EXPECT_THAT(unrar_double::Log(),
              Contains("extract readme.txt to " + (folder / "target").string()))
      << "the file is processed either way; without a password it is the library that fails";
}

// Finds the button by its standard role, so the click does not depend on its caption.
QPushButton* ButtonOf(QDialog& box, QDialogButtonBox::StandardButton which) {
  return box.findChild<QDialogButtonBox*>()->button(which);
}

// Escape and Cancel come after some typing, to show that the typed text is dropped and not handed
// over. Enter on an empty edit hands over nothing either. The names become part of the test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, PasswordAnswerTest,
    ::testing::Values(
        Answer{"Enter",
               [](QDialog&, QLineEdit& edit) { TypeAndPress(edit, "s3cret pass", Qt::Key_Return); },
               {"s3cret pass"}},
        Answer{"Escape",
               [](QDialog&, QLineEdit& edit) { TypeAndPress(edit, "s3cret", Qt::Key_Escape); },
               {}},
        Answer{"OkButton",
               [](QDialog& box, QLineEdit& edit) {
                 QTest::keyClicks(&edit, "clicked");
                 QTest::mouseClick(ButtonOf(box, QDialogButtonBox::Ok), Qt::LeftButton);
               },
               {"clicked"}},
        Answer{"CancelButton",
               [](QDialog& box, QLineEdit& edit) {
                 QTest::keyClicks(&edit, "clicked");
                 QTest::mouseClick(ButtonOf(box, QDialogButtonBox::Cancel), Qt::LeftButton);
               },
               {}},
        Answer{"EnterOnAnEmptyEdit",
               [](QDialog&, QLineEdit& edit) { QTest::keyClick(&edit, Qt::Key_Return); },
               {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PasswordPromptTest, AReleaseAsksOnceAndEveryEncryptedFileGetsTheAnswer) {
  StartUpWith({{.name = "a.txt", .flags = RHDF_ENCRYPTED, .volume = "disk1.rar"},
               {.name = "b.txt", .volume = "disk1.r00"},
               {.name = "c.txt", .flags = RHDF_ENCRYPTED, .volume = "disk1.r01"}});
  AnswerEachBox([](QDialog&, QLineEdit& edit) { TypeAndPress(edit, "once", Qt::Key_Return); });
  Install();
  EXPECT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(PasswordsHanded(), (std::vector<std::string>{"once", "once"}));
  EXPECT_EQ(Form1->Statuslabel->Caption(), "Installation complete");
}

// The double refuses the first two attempts on the file and accepts the third, so three boxes come
// up for one file.
TEST_F(PasswordPromptTest, ARefusedAnswerBringsTheBoxBackSayingThePasswordIsWrong) {
  StartUpWith({{.name = "readme.txt",
                .flags = RHDF_ENCRYPTED,
                .first_codes = {ERAR_BAD_PASSWORD, ERAR_BAD_PASSWORD}}});
  const char* typed[] = {"typo", "still a typo", "right"};
  AnswerEachBox([&](QDialog&, QLineEdit& edit) {
    EXPECT_TRUE(edit.text().isEmpty()) << "the box starts empty, the refused answer unshown";
    // The current box is already recorded, so the first showing has size 1 and types typed[0]. The
    // cap at 2 keeps an unexpected fourth showing inside the array, and the count below then
    // reports it.
    TypeAndPress(edit, typed[std::min<std::size_t>(boxes_.size() - 1, 2)], Qt::Key_Return);
  });
  Install();
  ASSERT_EQ(boxes_.size(), 3u);
  // Nothing has been refused at the first showing, so the message must not be there yet.
  EXPECT_FALSE(boxes_[0].wrongTop);
  for (std::size_t i : {1u, 2u}) {
    ASSERT_TRUE(boxes_[i].wrongTop) << "showing " << i + 1;
    EXPECT_LT(*boxes_[i].wrongTop, boxes_[i].editTop) << "above the edit";
    EXPECT_THAT(boxes_[i].labels, Contains("This release is protected by a password."));
  }
  EXPECT_EQ(PasswordsHanded(), (std::vector<std::string>{"typo", "still a typo", "right"}));
  EXPECT_EQ(Form1->Statuslabel->Caption(), "Installation complete");
}

TEST_F(PasswordPromptTest, AnUnencryptedReleaseNeverAsks) {
  StartUpWith({{.name = "a.txt"}, {.name = "b.txt"}});
  // Should a box come up after all, it is closed at once and the test fails on its checks instead
  // of waiting for an answer.
  AnswerEachBox([](QDialog& box, QLineEdit&) { box.reject(); });
  Install();
  EXPECT_TRUE(boxes_.empty());
  EXPECT_THAT(unrar_double::Log(), Not(Contains(StartsWith("password"))));
  EXPECT_EQ(Form1->Statuslabel->Caption(), "Installation complete");
}

}  // namespace
