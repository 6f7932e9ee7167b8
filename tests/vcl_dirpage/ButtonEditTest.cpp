/*
 * Drives a button and an edit field through simulated mouse and keyboard input on their Qt widgets
 * and checks that the vcl side follows. Events are counted by handlers, so a missing or doubled
 * call shows up as a wrong total; changes made from code must raise the same events as the user's.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <string>

#include "vcl/Button.h"
#include "vcl/Edit.h"

namespace {

TEST(ButtonTest, MouseAndSpaceEachClickOnce) {
  vcl::TButton button(nullptr);
  button.SetBounds(0, 0, 49, 20);
  button.SetCaption("Create");
  button.Widget()->show();
  int clicks = 0;
  button.OnClick = [&](vcl::TObject* sender) {
    EXPECT_EQ(sender, &button);
    ++clicks;
  };
  EXPECT_EQ(static_cast<QPushButton*>(button.Widget())->text(), "Create");

  QTest::mouseClick(button.Widget(), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  button.Widget()->setFocus();
  QTest::keyClick(button.Widget(), Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  // Pressed, but released outside the button: no click.
  QTest::mousePress(button.Widget(), Qt::LeftButton);
  // The point (200, 200) lies well outside the 49 by 20 button.
  QTest::mouseRelease(button.Widget(), Qt::LeftButton, {}, QPoint(200, 200));
  EXPECT_EQ(clicks, 2);
  button.Click();
  EXPECT_EQ(clicks, 3);
}

TEST(EditTest, TextStartsEmptyAndRoundTripsBothWays) {
  vcl::TEdit edit(nullptr);
  edit.SetBounds(0, 0, 137, 19);
  edit.Widget()->show();
  auto& line = *static_cast<QLineEdit*>(edit.Widget());
  int changes = 0;
  edit.OnChange = [&](vcl::TObject*) { ++changes; };
  EXPECT_EQ(edit.Text(), "");
  EXPECT_EQ(line.text(), "");

  edit.SetText("Spiele");
  EXPECT_EQ(line.text(), "Spiele");
  EXPECT_EQ(changes, 1);

  line.setFocus();
  // Moves the cursor to the end without selecting, so the typed text is appended.
  line.end(false);
  QTest::keyClicks(&line, QString::fromUtf8(" \xC3\x84rger"));
  EXPECT_EQ(edit.Text(), "Spiele \xC3\x84rger");
  // One change from SetText and one for each of the six typed characters, the space and the umlaut
  // included.
  EXPECT_EQ(changes, 7);

  edit.SetText("");
  EXPECT_EQ(line.text(), "");
}

}  // namespace
