/*
 * Draws the two folder pictures in code, each on its first request, and keeps them until the
 * process ends, so callers may hold on to the references.
 */
#include "FolderGlyphs.h"

#include <QPainter>
#include <QPolygon>

namespace vcl {
namespace {

const QColor kOutline(128, 128, 0);
const QColor kBody(255, 255, 0);
const QColor kFlap(255, 255, 192);

QImage DrawFolder(bool open) {
  QImage image(kFolderGlyphSize, kFolderGlyphSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setPen(kOutline);
  painter.setBrush(kBody);
  painter.drawPolygon(QPolygon(
      {QPoint(1, 3), QPoint(6, 3), QPoint(7, 4), QPoint(14, 4), QPoint(14, 13), QPoint(1, 13)}));
  if (open) {
    painter.setBrush(kFlap);
    // The flap starts at the body's bottom-left corner and leans out to x = 15, the image's last
    // column and one beyond the body.
    painter.drawPolygon(QPolygon({QPoint(1, 13), QPoint(4, 7), QPoint(15, 7), QPoint(12, 13)}));
  } else {
    painter.setPen(kFlap);
    painter.drawLine(2, 5, 13, 5);
  }
  return image;
}

}  // namespace

const QImage& OpenFolderGlyph() {
  static const QImage glyph = DrawFolder(true);
  return glyph;
}

const QImage& ClosedFolderGlyph() {
  static const QImage glyph = DrawFolder(false);
  return glyph;
}

}  // namespace vcl
