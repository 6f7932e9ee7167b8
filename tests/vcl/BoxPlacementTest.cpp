// The framework's boxes: as wide as their title needs in a usual title bar, and centred on
// the screen by their outer frame (offscreen, whose windows have a frame of their own).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <functional>

#include "vcl/Dialogs.h"
#include "vcl/PasswordBox.h"

namespace vcl {
namespace {

struct ShownBox {
  QString title;
  QRect frame;
  QSize size;
  Qt::WindowFlags flags;
  QWidget* owner = nullptr;
  int buttons = 0;
  int buttonsWithIcons = 0;
};

// Records the next modal box once it is shown, then presses Esc on it.
void RecordNextBox(ShownBox& shown) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
    QWidget* box = QApplication::activeModalWidget();
    if (box == nullptr || !box->isVisible()) return;
    shown = {box->windowTitle(), box->frameGeometry(), box->size(), box->windowFlags(),
             box->parentWidget()};
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
      ++shown.buttons;
      if (!button->icon().isNull()) ++shown.buttonsWithIcons;
    }
    timer->stop();
    timer->deleteLater();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  timer->start();
}

void ExpectCentredByFrame(const QRect& frame) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_NEAR(frame.left(), screen.left() + (screen.width() - frame.width()) / 2, 1);
  EXPECT_NEAR(frame.top(), screen.top() + (screen.height() - frame.height()) / 2, 1);
}

TEST(BoxPlacement, ATitleBarForWarningNeedsAtLeast180PixelsAndLongerTitlesMore) {
  EXPECT_GE(MinimumBoxWidth("Warning"), 180);
  EXPECT_GT(MinimumBoxWidth("A much longer title of a box"), MinimumBoxWidth("Warning") + 60);
}

TEST(BoxPlacement, AMessageBoxWithShortTextIsAsWideAsItsTitleNeedsAndCentred) {
  const struct {
    TMsgDlgType type;
    const char* title;
  } cases[] = {{mtWarning, "Warning"}, {mtError, "Error"}, {mtConfirmation, "Confirm"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    ShownBox shown;
    RecordNextBox(shown);
    MessageDlg("Not a file", c.type, mbOK, 0);
    ASSERT_EQ(shown.title, c.title);
    EXPECT_GE(shown.size.width(), MinimumBoxWidth(c.title));
    ExpectCentredByFrame(shown.frame);
  }
}

TEST(BoxPlacement, AnyDialogOfTheFrameworkFollowsTheSameRule) {
  QDialog box;
  box.setWindowTitle("Password");
  box.resize(60, 40);
  PlaceBox(box);
  ShownBox shown;
  RecordNextBox(shown);
  box.exec();
  EXPECT_GE(shown.size.width(), MinimumBoxWidth("Password"));
  EXPECT_EQ(box.minimumSize(), box.maximumSize()) << "a box keeps its size";
  ExpectCentredByFrame(shown.frame);
}

// A style that gives the standard buttons icons, as desktop styles do (offscreen's does not).
class ButtonIconStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }
};

// Every box of the framework: a dialog of the active window (or of the form it is asked over)
// offering only to be closed, with text buttons alone (styles give OK and Cancel icons of their
// own).
TEST(BoxPlacement, BoxesAreDialogsWithOnlyCloseAndButtonsWithoutIcons) {
  const QString previousStyle = QApplication::style()->name();
  QApplication::setStyle(new ButtonIconStyle);
  {
    QDialogButtonBox sample(QDialogButtonBox::Ok);
    ASSERT_FALSE(sample.button(QDialogButtonBox::Ok)->icon().isNull()) << "the style gives icons";
  }
  QWidget owner;
  owner.show();
  const struct {
    const char* name;
    std::function<void()> show;
    int buttons;
    QWidget* owner;
  } cases[] = {
      {"warning", [] { MessageDlg("Not a file", mtWarning, mbOK, 0); }, 1, &owner},
      {"confirmation", [] { MessageDlg("Go on?", mtConfirmation, mbYes | mbNo, 0); }, 2, &owner},
      {"password without a form",
       [] {
         std::string password;
         PasswordBox("Install", "Protected.", "", "Password:", password, nullptr);
       },
       2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Offscreen activates no window when a box closes: the owner is shown and activated anew.
    owner.hide();
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    ShownBox shown;
    RecordNextBox(shown);
    c.show();
    EXPECT_EQ(shown.owner, c.owner);
    EXPECT_EQ(shown.flags & Qt::WindowType_Mask, Qt::Dialog);
    EXPECT_TRUE(shown.flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(shown.flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(shown.buttons, c.buttons);
    EXPECT_EQ(shown.buttonsWithIcons, 0);
  }
  QApplication::setStyle(previousStyle);
}

}  // namespace
}  // namespace vcl
