/*
 * Writes an information file into the test's own folder, creates the real window and compares the
 * bytes its memo holds with the text its view shows. The file has to be in place before the window
 * is created, because the text is loaded during creation and is read back without showing the
 * window. Tests that try several files create a window for each and free it before the next one,
 * leaving Form2 null so that the fixture's teardown has nothing left to free. The remaining tests
 * check the designed properties and what survives closing and showing again.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <optional>

#include "Unit2.h"
#include "release_info_window/InformationWindowFixture.h"
#include "vcl/CellTextView.h"
#include "vcl/Graphics.h"

namespace {

class ReleaseInformation : public InformationWindowTest {
 protected:
  void Create() { vcl::Application->CreateForm(Form2); }
  // The lines as raw code page bytes; Shown() gives the same text after decoding, so a test can
  // tell a loading error from a display error.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < Form2->Memo1->Lines().Count(); ++i)
      lines.push_back(Form2->Memo1->Lines().Strings(i));
    return lines;
  }
  QString Shown() const { return Form2->Memo1->View()->PlainText(); }
};

using TextLines = std::vector<std::string>;

TEST_F(ReleaseInformation, ReadsTheFileByTheTextRules) {
  struct Case {
    const char* name;
    std::string bytes;
    TextLines lines;
  };
  // The Ctrl-Z literals are split because a \x escape takes every hex digit after it: in "\x1Acd"
  // the letters c and d would become part of the number. Ctrl-Z ends the text wherever it stands,
  // so "ab", Ctrl-Z, "cd" leaves "ab", and at the start of a line it leaves no empty line behind.
  const Case cases[] = {
      {"empty file", "", TextLines{}},
      {"last line with a line end", "one\r\ntwo\r\n", TextLines{"one", "two"}},
      {"last line without one", "one\r\ntwo", TextLines{"one", "two"}},
      {"empty lines in place", "a\r\n\r\n\r\nb\r\n", TextLines{"a", "", "", "b"}},
      {"300 characters", std::string(300, 'w') + "\r\n", TextLines{std::string(300, 'w')}},
      {"5,000 characters", std::string(5000, 'v'), TextLines{std::string(5000, 'v')}},
      {"LF-only: one line", "a\nb\nc\n", TextLines{"a\nb\nc\n"}},
      {"a lone CR", "a\rb", TextLines{"a", "b"}},
      {"Ctrl-Z mid-line",
       std::string("ab\x1A"
                   "cd\r\nef"),
       TextLines{"ab"}},
      {"Ctrl-Z at a line's start",
       std::string("ab\r\n\x1A"
                   "cd\r\n"),
       TextLines{"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("brivanth.nfo", c.bytes);
    Create();
    EXPECT_EQ(Lines(), c.lines);
    // LineCount() counts lines of text, not wrapped rows: the 5,000 characters still count as 1,
    // and the empty file as 0.
    EXPECT_EQ(Form2->Memo1->View()->LineCount(), static_cast<int>(c.lines.size()))
        << "each line is one line of the box";
    if (Form2 != nullptr) Form2->Free();
    Form2 = nullptr;
  }
}

TEST_F(ReleaseInformation, AFileThatCannotBeOpenedGivesTheMissingLines) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"missing", [] {}},
      {"a directory", [this] { std::filesystem::create_directory(folder / "brivanth.nfo"); }},
  };
  // The order matters: both cases share one folder, and the directory made by the second stays
  // there, so "missing" has to run first.
  for (const auto& [name, prepare] : cases) {
    SCOPED_TRACE(name);
    prepare();
    Create();
    EXPECT_EQ(Lines(), (TextLines{"", "  The information file BRIVANTH.NFO is missing!"}));
    EXPECT_EQ(Shown(), "\n  The information file BRIVANTH.NFO is missing!");
    if (Form2 != nullptr) Form2->Free();
    Form2 = nullptr;
  }
}

TEST_F(ReleaseInformation, HighBytesShowAsTheirCodePage437Glyphs) {
  folder.Write("brivanth.nfo",
               "\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x80\x9B\xE1\xFD\r\n\xC8\xCD\xBC\r\n");
  Create();
  EXPECT_EQ(Lines(), (TextLines{"\xC9\xCD\xBB \xB0\xB1\xB2\xDB \x80\x9B\xE1\xFD", "\xC8\xCD\xBC"}))
      << "the bytes are kept";
  // The line end after the second line adds no empty third line, so the shown text has a single
  // line break.
  EXPECT_EQ(Shown(), QString::fromUtf8(u8"╔═╗ ░▒▓█ Ç¢ß²\n╚═╝"));
}

TEST_F(ReleaseInformation, TheWindowAsDesigned) {
  folder.Write("brivanth.nfo", "x\r\n");
  Create();
  QWidget* window = Form2->Widget();
  EXPECT_FALSE(Form2->Visible());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->windowTitle().toStdString(), "Release Information.");
  EXPECT_EQ(Form2->Left(), 221);
  EXPECT_EQ(Form2->Top(), 117);
  EXPECT_EQ(Form2->Width(), 418);
  EXPECT_EQ(Form2->Height(), 342);
  Qt::WindowFlags flags = window->windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::FramelessWindowHint);

  vcl::TMemo* memo = Form2->Memo1;
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_EQ(memo->View()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->View()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_TRUE(memo->View()->WordWrap());
  // A VCL colour keeps red in its lowest byte: 7294767 is 0x6F4F2F, so red is 0x2F, green 0x4F and
  // blue 0x6F, the colour the palette is checked for next.
  EXPECT_EQ(memo->Color(), 7294767);
  EXPECT_EQ(memo->View()->palette().color(QPalette::Base), QColor(0x2F, 0x4F, 0x6F));
  EXPECT_EQ(memo->View()->palette().color(QPalette::Text), QColor(Qt::white));
  EXPECT_EQ(memo->Font().Charset(), vcl::OEM_CHARSET);
  EXPECT_EQ(memo->View()->CellSize(), QSize(8, 12)) << "the OEM terminal font's cells";
  EXPECT_TRUE(memo->View()->font().families().contains("DejaVu Sans Mono"));

  Form2->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(memo->Widget()->geometry(), window->rect()) << "the box fills the client area";
  // The geometry is compared straight after the resize, with no wait, so the box has to follow
  // within the call.
  window->resize(300, 200);
  EXPECT_EQ(memo->Widget()->geometry(), window->rect()) << "and follows its size";
}

TEST_F(ReleaseInformation, ClosingHidesAndShowingAgainKeepsTextPlaceAndSize) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "\r\n";
  folder.Write("brivanth.nfo", text);
  Create();
  Form2->Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form2->Widget()));
  EXPECT_EQ(Form2->Memo1->View()->verticalScrollBar()->value(), 0) << "opens at the top";
  // A position other than the opening 0, so that a jump back to the top on the second Show() would
  // be noticed.
  Form2->Memo1->View()->verticalScrollBar()->setValue(40);
  QRect geometry = Form2->Widget()->geometry();

  // Closing the widget itself sends the close event that the title bar's button would send.
  Form2->Widget()->close();
  EXPECT_FALSE(Form2->Visible());
  EXPECT_FALSE(Form2->Widget()->isVisible());
  ASSERT_NE(Form2, nullptr) << "closing never frees the window";

  Form2->Show();
  EXPECT_EQ(Form2->Widget()->geometry(), geometry);
  EXPECT_EQ(Form2->Memo1->Lines().Count(), 200);
  EXPECT_EQ(Form2->Memo1->View()->verticalScrollBar()->value(), 40);
}

}  // namespace
