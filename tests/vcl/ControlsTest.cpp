/*
 * Tests labels and mouse handling on real widgets. Label tests render the widget into an image and
 * look at its pixels or compare widths; mouse tests send events to a shown form whose handlers log
 * to calls, which is cleared before the action under test. The last test runs a tight update loop
 * against the clock and counts paints through an event filter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <chrono>
#include <memory>

#include "TestForm.h"
#include "vcl/ExtCtrls.h"
#include "vcl/StdCtrls.h"

namespace vcl {
namespace {

// Waits until the window is exposed, since the tests need it on screen for mouse events and
// paints. The caller owns the form, and its destruction takes the window away.
std::unique_ptr<TTestForm> ShownTestForm() {
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  form->Show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
  return std::unique_ptr<TTestForm>(form);
}

// Draws a label alone on black and returns the picture, to see what it paints.
QImage Rendered(TLabel& label) {
  // Flags of DrawChildren alone leave out the window background, so pixels stay black wherever the
  // label itself paints nothing.
  QImage image(label.Widget()->size(), QImage::Format_RGB32);
  image.fill(Qt::black);
  label.Widget()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Counts columns, not pixels: the break leaves a column at its first lit pixel, so a letter's stem
// counts once per column.
int LitColumns(const QImage& image) {
  int lit = 0;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != Qt::black) {
        ++lit;
        break;
      }
  return lit;
}

bool HasLitRow(const QImage& image, int fromRow) {
  for (int y = fromRow; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) != Qt::black) return true;
  return false;
}

TEST(Label, AmpersandHidesItselfAndUnderlinesTheNextCharacter) {
  TPanel parent(nullptr);
  TLabel plain(nullptr), marked(nullptr), doubled(nullptr);
  for (TLabel* label : {&plain, &marked, &doubled}) {
    label->SetParent(&parent);
    label->SetTransparent(true);
    // White letters on a transparent label over black: a lit pixel can then only be text or
    // underline.
    label->Font().SetColor(clWhite);
  }
  plain.SetCaption("Info");
  marked.SetCaption("&Info");
  doubled.SetCaption("A&&B");

  EXPECT_EQ(marked.Width(), plain.Width()) << "the single ampersand takes no room";
  QImage plainImage = Rendered(plain), markedImage = Rendered(marked);
  // The first row below the baseline. None of the letters in "Info" reaches under it, so the plain
  // label is dark from here down and light there can only be the underline.
  int baseline = QFontMetrics(plain.Font().ToQFont()).ascent() + 1;
  EXPECT_FALSE(HasLitRow(plainImage, baseline));
  EXPECT_TRUE(HasLitRow(markedImage, baseline)) << "the I is underlined below the baseline";

  TLabel reference(nullptr);
  reference.SetParent(&parent);
  reference.SetCaption("A&B");
  // With accelerators off the ampersand is an ordinary character, which gives the width that
  // "A&&B" has to match.
  reference.SetShowAccelChar(false);
  EXPECT_EQ(doubled.Width(), reference.Width()) << "&& shows as one ampersand";
}

TEST(Label, AutoSizeFollowsTheTextAndAFixedLabelCutsIt) {
  TPanel parent(nullptr);
  TLabel label(nullptr);
  label.SetParent(&parent);
  label.SetCaption("Short");
  int shortWidth = label.Width();
  label.SetCaption("A much longer caption than before");
  EXPECT_GT(label.Width(), shortWidth);
  label.SetCaption("");
  EXPECT_GT(label.Height(), 0) << "an empty label keeps a line's height";

  TLabel fixed(nullptr);
  fixed.SetParent(&parent);
  // Must come before the caption, which would otherwise widen the label past its 30 pixels.
  fixed.SetAutoSize(false);
  fixed.SetBounds(0, 0, 30, 13);
  fixed.SetCaption("A text much wider than thirty pixels");
  EXPECT_EQ(fixed.Width(), 30);
  EXPECT_EQ(fixed.Height(), 13);
}

TEST(Label, TransparentPaintsOnlyItsLetters) {
  TPanel parent(nullptr);
  TLabel label(nullptr);
  label.SetParent(&parent);
  // Spaces give the label a width but leave no ink, so a lit column can only come from the
  // background fill.
  label.SetCaption("  ");
  label.SetColor(clRed);
  EXPECT_GT(LitColumns(Rendered(label)), 0) << "an opaque label fills its colour";
  label.SetTransparent(true);
  EXPECT_EQ(LitColumns(Rendered(label)), 0) << "a transparent one leaves the ground";
}

TEST(Control, ClickComesOnReleaseOverTheControl) {
  auto form = ShownTestForm();
  QWidget* link = form->Link->Widget();
  form->calls.clear();
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(3, 3));
  ASSERT_FALSE(form->calls.empty());
  EXPECT_EQ(form->calls.back(), "LinkClick");

  form->calls.clear();
  QTest::mousePress(link, Qt::LeftButton, {}, QPoint(3, 3));
  // The link still receives this release, but the point lies 40 pixels past its right edge.
  QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 40, 3));
  // The whole log is searched because the press and release may leave other entries.
  EXPECT_TRUE(std::find(form->calls.begin(), form->calls.end(), "LinkClick") == form->calls.end())
      << "released beside the control: no click";

  QTest::mouseMove(link, QPoint(2, 4));
  ASSERT_FALSE(form->calls.empty());
  EXPECT_EQ(form->calls.back(), "LinkMouseMove 2,4");
}

TEST(Control, AutomaticDragShowsNoDropUntilReleaseAndMovesNothing) {
  auto form = ShownTestForm();
  form->Link->SetDragMode(dmAutomatic);
  QWidget* link = form->Link->Widget();
  QPoint where = form->Widget()->pos();
  form->calls.clear();

  QTest::mousePress(link, Qt::LeftButton, {}, QPoint(2, 2));
  // The drag starts on the press itself, with no distance to cover first. The override cursor
  // belongs to the whole application, so the release has to take it back or it would outlast this
  // form.
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  // A move with a button held names no button as its cause but lists the left one as down, which
  // is how a widget tells a drag from hovering.
  QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), link->mapToGlobal(QPointF(60, 50)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(link, &move);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
  QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(2, 2));

  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(form->Widget()->pos(), where);
  EXPECT_TRUE(form->calls.empty()) << "a drag fires no click and no mouse events";
}

// Counts the paints of a label and keeps the caption it painted last.
class PaintCounter : public QObject {
 public:
  // Qt removes the filter when the counter is destroyed, so the label's widget may outlive it.
  explicit PaintCounter(TLabel& label) : label_(label) { label.Widget()->installEventFilter(this); }
  int paints = 0;
  std::string lastPainted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      lastPainted = label_.Caption();
    }
    // False passes the event on; true would keep the label from painting at all.
    return false;
  }

 private:
  TLabel& label_;
};

TEST(Control, UpdateAndProcessMessagesPaintAtMostOncePerFrameAndTheLastTextComes) {
  auto form = ShownTestForm();
  // A label of fixed size, as the progress page's are: its text changes, its bounds do not.
  form->Link->SetAutoSize(false);
  form->Link->SetBounds(4, 6, 150, 16);
  // Paints still pending from the show and the resize are dealt with before the counter starts.
  QApplication::processEvents();
  PaintCounter counter(*form->Link);
  // An installation run's rhythm: a new text, Update, ProcessMessages, Update, per file.
  QElapsedTimer clock;
  clock.start();
  // 10,000 files, and at least five frames' time, so that frames are due during the run.
  constexpr int kFiles = 10000;
  int files = 0;
  for (; files < kFiles || clock.elapsed() < 80; ++files) {
    form->Link->SetCaption("file " + std::to_string(files));
    form->Update();
    Application->ProcessMessages();
    form->Update();
  }
  qint64 elapsed = clock.elapsed();
  EXPECT_LT(elapsed, 1500) << "a repaint per file would cost seconds";
  EXPECT_GE(counter.paints, 1) << "frames come during the run";
  // One paint per 16 ms plus three to spare: a run of 800 ms may paint at most 50 + 3 = 53 times,
  // however many thousand captions were set.
  EXPECT_LE(counter.paints, elapsed / 16 + 3);
  // 40 ms is more than two frames, enough for a paint that was held back at the end of the loop.
  // The last caption carries files - 1, as the loop has counted one further.
  QTest::qWait(40);
  EXPECT_EQ(counter.lastPainted, "file " + std::to_string(files - 1))
      << "the last text reaches the screen within a frame";
}

}  // namespace
}  // namespace vcl
