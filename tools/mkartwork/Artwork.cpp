/*
 * Paints the two pictures with QPainter, from back to front, as later shapes cover earlier ones.
 * The disc is shared and scales with its radius, 62 in the artwork and 15 in the icon; the other
 * helpers use fixed pixel positions that fit a 400 x 300 image only. One painter passes through
 * them all and keeps its state, so a helper has to set the pen and brush it depends on.
 */
#include "Artwork.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Stacks body, grooves, light, rim, label and hole. Sizes are fractions of the radius with a lower
// limit, so thin parts don't vanish in the icon.
void DrawDisc(QPainter& painter, QPointF centre, double radius) {
  QRadialGradient body(centre, radius);
  body.setColorAt(0.0, QColor(24, 40, 58));
  body.setColorAt(1.0, QColor(4, 8, 16));
  painter.setPen(Qt::NoPen);
  painter.setBrush(body);
  painter.drawEllipse(centre, radius, radius);

  painter.setBrush(Qt::NoBrush);
  // At radius 62 the step is 3.1 and gives twelve rings; at 15 the limit of 1.5 applies and gives
  // six.
  for (double r = radius * 0.38; r < radius * 0.97; r += std::max(1.5, radius / 20)) {
    painter.setPen(QPen(QColor(130, 200, 230, 26), 1.0));
    painter.drawEllipse(centre, r, r);
  }

  QPainterPath sweep;
  sweep.moveTo(centre);
  // Angles count anticlockwise from three o'clock, so this sector opens to the upper right, from
  // 25 to 70 degrees.
  sweep.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 25, 45);
  sweep.closeSubpath();
  // The end point is exactly one radius away, at about 53 degrees and so inside the sector; y is
  // negative because it grows downwards.
  QLinearGradient shine(centre, centre + QPointF(radius * 0.6, -radius * 0.8));
  shine.setColorAt(0.0, QColor(255, 255, 255, 0));
  shine.setColorAt(1.0, QColor(200, 240, 255, 60));
  painter.setPen(Qt::NoPen);
  painter.setBrush(shine);
  painter.drawPath(sweep);

  // The first and last colours are equal, which hides the seam where the circle of colours closes.
  QConicalGradient rim(centre, 60);
  rim.setColorAt(0.0, QColor(60, 200, 230));
  rim.setColorAt(0.25, QColor(220, 250, 255));
  rim.setColorAt(0.5, QColor(40, 120, 170));
  rim.setColorAt(0.75, QColor(90, 60, 160));
  rim.setColorAt(1.0, QColor(60, 200, 230));
  painter.setBrush(Qt::NoBrush);
  // The pen straddles the edge, adding half its width to the radius: 15.5 for the icon, which
  // still fits the 16 pixels around its centre.
  painter.setPen(QPen(QBrush(rim), std::max(1.0, radius / 28)));
  painter.drawEllipse(centre, radius, radius);

  double labelRadius = radius * 0.32;
  // Moving the gradient's centre up and left makes the label look lit from there.
  QRadialGradient label(centre - QPointF(labelRadius / 3, labelRadius / 3), labelRadius * 1.3);
  label.setColorAt(0.0, QColor(255, 170, 80));
  label.setColorAt(1.0, QColor(190, 30, 90));
  painter.setPen(Qt::NoPen);
  painter.setBrush(label);
  painter.drawEllipse(centre, labelRadius, labelRadius);
  painter.setBrush(QColor(6, 10, 20));
  painter.drawEllipse(centre, std::max(1.0, radius / 20), std::max(1.0, radius / 20));
}

void DrawGround(QPainter& painter, QSize size) {
  QLinearGradient ground(0, 0, 0, size.height());
  ground.setColorAt(0.0, QColor(14, 26, 52));
  ground.setColorAt(0.55, QColor(8, 14, 32));
  ground.setColorAt(1.0, QColor(4, 6, 14));
  painter.fillRect(QRect(QPoint(), size), ground);

  // Beyond 150 pixels the last colour carries on with alpha 0, so filling the whole picture leaves
  // the rest of the ground as it was.
  QRadialGradient glow(QPointF(86, 92), 150);
  glow.setColorAt(0.0, QColor(40, 130, 170, 110));
  glow.setColorAt(1.0, QColor(40, 130, 170, 0));
  painter.fillRect(QRect(QPoint(), size), glow);
}

// A few faint stars, kept away from where text stands.
void DrawStars(QPainter& painter) {
  // A fixed seed gives the same sky on each run. The product wraps at 32 bits by design, and the
  // shift discards the low bits, which repeat soonest in such a generator.
  std::uint32_t seed = 0x1234567u;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < 140; ++i) {
    int x = static_cast<int>(next() % 400), y = static_cast<int>(next() % 300);
    bool onText = x > 160 && y > 44 && y < 264;
    bool onLinks = x < 140 && y > 166;
    // A star that falls on text is not replaced, so fewer than 140 may appear. It has used up two
    // numbers, so changing these areas also changes the stars that follow.
    if (onText || onLinks) continue;
    // Brightness runs from 60 to 179 and alpha from 80 to 199.
    int brightness = 60 + static_cast<int>(next() % 120);
    painter.setPen(QColor(brightness, brightness + 20 > 255 ? 255 : brightness + 20, 255,
                          static_cast<int>(80 + next() % 120)));
    painter.drawPoint(x, y);
  }
}

void DrawWordmark(QPainter& painter) {
  QFont font("DejaVu Sans");
  font.setPixelSize(19);
  font.setBold(true);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 7);
  painter.setFont(font);
  QLinearGradient ink(176, 0, 382, 0);
  ink.setColorAt(0.0, QColor(120, 220, 240));
  ink.setColorAt(1.0, QColor(230, 245, 255));
  painter.setPen(QPen(QBrush(ink), 1));
  // The point is the left end of the baseline, not the top of the letters. The gradient above is
  // laid out in picture coordinates, so it has to be moved along with the text.
  painter.drawText(QPointF(178, 34), "BRIVANTH");

  QLinearGradient rule(172, 0, 386, 0);
  rule.setColorAt(0.0, QColor(90, 200, 230, 200));
  rule.setColorAt(1.0, QColor(90, 200, 230, 0));
  painter.fillRect(QRectF(172, 42, 214, 1), rule);
}

void DrawTextFrame(QPainter& painter) {
  QRectF frame(168, 48, 218, 212);
  painter.setPen(QPen(QColor(90, 170, 210, 70), 1));
  painter.setBrush(QColor(0, 0, 0, 90));
  painter.drawRoundedRect(frame, 6, 6);
}

void DrawLinkMarks(QPainter& painter) {
  const QPointF marks[] = {{15, 184}, {15, 218}, {39, 252}, {79, 278}};
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(90, 200, 230, 200));
  // Each point is the middle of a diamond whose corners lie 3 pixels away.
  for (QPointF mark : marks) {
    QPolygonF diamond(
        {mark + QPointF(0, -3), mark + QPointF(3, 0), mark + QPointF(0, 3), mark + QPointF(-3, 0)});
    painter.drawPolygon(diamond);
  }
}

void DrawWave(QPainter& painter) {
  QPainterPath wave;
  for (int x = 176; x <= 382; ++x) {
    double t = (x - 176) / 206.0;
    // Zero at both ends and one in the middle, so the line starts and ends at height 281. The
    // swing stays within 8 pixels, between 273 and 289, below the text frame's edge at 260.
    double envelope = std::sin(t * kPi);
    double y = 281 + envelope * 8 * std::sin(t * 9 * kPi) * std::cos(t * 2.3 * kPi);
    if (x == 176)
      wave.moveTo(x, y);
    else
      wave.lineTo(x, y);
  }
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(80, 200, 230, 120), 1.2));
  painter.drawPath(wave);
}

}  // namespace

QImage DrawArtwork() {
  // A new QImage holds undefined pixels; DrawGround comes first and covers them all.
  QImage image(400, 300, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawGround(painter, image.size());
  DrawStars(painter);
  DrawDisc(painter, QPointF(86, 90), 62);
  DrawWordmark(painter);
  DrawTextFrame(painter);
  DrawLinkMarks(painter);
  DrawWave(painter);
  return image;
}

QImage DrawIcon() {
  QImage image(32, 32, QImage::Format_ARGB32);
  // The disc leaves the corners untouched, so they have to be cleared here to be transparent.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawDisc(painter, QPointF(16, 16), 15);
  return image;
}
