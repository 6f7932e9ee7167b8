/*
 * Follows errors from their code to the screen: run-time codes to messages, errno values to system
 * codes, and exceptions or warnings to message boxes. A modal box blocks the call that opens it,
 * so the tests arrange the answer first and then trigger the box. What the box showed is checked
 * while it is open or from a record taken of it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "ModalBox.h"
#include "os/SystemError.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

TEST(InOutError, MessagesFollowTheCode) {
  // 183, 123 and 0 have no text of their own and fall back to the bare number.
  const std::pair<int, const char*> cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {183, "I/O error 183"},
      {123, "I/O error 123"},
      {0, "I/O error 0"},
  };
  for (auto [code, message] : cases) {
    EXPECT_EQ(EInOutError(code).what(), std::string(message)) << code;
    EXPECT_EQ(EInOutError(code).ErrorCode, code);
  }
}

TEST(SystemError, ErrnoMapsToThePlatformsCodes) {
  // EIO shows the form 1000 + errno: where EIO is 5, the result is 1005 and cannot be mistaken for
  // the 5 of a denied access.
  const std::pair<int, std::uint32_t> cases[] = {
      {ENOENT, 2}, {EACCES, 5},         {EPERM, 5},    {EROFS, 5},   {EEXIST, 183},
      {EMFILE, 4}, {ENAMETOOLONG, 206}, {ENOSPC, 112}, {ENOTDIR, 3}, {EIO, 1000 + EIO},
  };
  for (auto [errnoValue, code] : cases)
    EXPECT_EQ(os::SystemErrorFromErrno(errnoValue), code) << errnoValue;
  std::string tmp = std::filesystem::temp_directory_path().string();
  // ENOENT alone does not tell what is absent, so the path decides: an existing parent folder
  // gives 2 for the file, a missing one gives 3 for the folder.
  EXPECT_EQ(os::SystemErrorFromErrno(ENOENT, tmp + "/absent-file"), 2u);
  EXPECT_EQ(os::SystemErrorFromErrno(ENOENT, tmp + "/absent-folder/file"), 3u);
}

TEST(Application, UncaughtErrorsOfAHandlerShowTheErrorBoxAndTheProgramGoesOn) {
  // The box adds a full stop only where the message lacks one.
  const std::pair<std::string, std::string> cases[] = {
      {"I/O error 183", "I/O error 183."},
      {"Ends in a stop.", "Ends in a stop."},
  };
  for (const auto& [message, shown] : cases) {
    SeenBox seen;
    AnswerNextBox(seen);
    Application->Dispatch([&] { throw Exception(message); });
    EXPECT_EQ(seen.text, shown);
    EXPECT_EQ(seen.title, Application->Title());
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
  }
}

TEST(MessageDlg, AWarningHasItsTitleIconAndOneOkButtonThatEnterAndEscPress) {
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    // The timer fires inside the box's own event loop, while MessageDlg is still waiting below.
    QTimer::singleShot(10, [key] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "Warning");
      EXPECT_EQ(box->icon(), QMessageBox::Warning);
      EXPECT_EQ(box->text(), "Install.ini is missing!");
      ASSERT_EQ(box->buttons().size(), 1);
      EXPECT_EQ(box->buttons().front(), box->button(QMessageBox::Ok));
      QTest::keyClick(box, key);
    });
    // Esc gives mrOk as well, since OK is the box's only button.
    EXPECT_EQ(MessageDlg("Install.ini is missing!", mtWarning, mbOK, 0), mrOk);
  }
}

}  // namespace
}  // namespace vcl
