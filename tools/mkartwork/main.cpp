// mkartwork <folder>: writes artwork.bmp (400 x 300, 256 colours, uncompressed) and
// install.ico (32 x 32, 16 colours) into the folder.
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "Artwork.h"
#include "DibWriter.h"
#include "Palette.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkartwork <resources folder>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  std::string folder = argv[1];

  IndexedImage artwork = Quantize(DrawArtwork(), 256);
  std::vector<char> bitmap = BitmapFile(artwork, 8);

  QImage icon = DrawIcon();
  std::vector<bool> opaque;
  QImage flattened(icon.size(), QImage::Format_RGB32);
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) {
      QRgb pixel = icon.pixel(x, y);
      opaque.push_back(qAlpha(pixel) >= 128);
      // Edge pixels are drawn as if over the dark ground they mostly stand on.
      int alpha = qAlpha(pixel);
      flattened.setPixel(
          x, y,
          qRgb(qRed(pixel) * alpha / 255, qGreen(pixel) * alpha / 255, qBlue(pixel) * alpha / 255));
    }
  std::vector<char> iconFile = IconFile(Quantize(flattened, 16), 4, opaque);

  if (!WriteFile(folder + "/artwork.bmp", bitmap) ||
      !WriteFile(folder + "/install.ico", iconFile)) {
    std::fprintf(stderr, "mkartwork: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("artwork.bmp: %zu bytes, install.ico: %zu bytes\n", bitmap.size(), iconFile.size());
  return 0;
}
