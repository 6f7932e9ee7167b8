/*
 * Reduces an image to a fixed number of colours in two passes. The first gathers all pixels in one
 * box and keeps splitting the box with the widest colour range; the mean of each box becomes a
 * palette entry. The second walks the pixels in reading order, takes the nearest entry and hands
 * the rounding error to neighbours not yet visited. Indices are stored as bytes, so the number of
 * colours must lie between 1 and 256.
 */
#include "Palette.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

// A group of pixels that will share one palette colour. Channels are numbered 0 red, 1 green, 2
// blue.
struct Box {
  std::vector<QRgb> pixels;

  int Spread(int channel) const {
    int low = 255, high = 0;
    for (QRgb pixel : pixels) {
      int value = Channel(pixel, channel);
      low = std::min(low, value);
      high = std::max(high, value);
    }
    // Without pixels the starting values would give 0 - 255, so an empty box is reported as having
    // no range.
    return pixels.empty() ? 0 : high - low;
  }

  static int Channel(QRgb pixel, int channel) {
    return channel == 0 ? qRed(pixel) : channel == 1 ? qGreen(pixel) : qBlue(pixel);
  }

  QRgb Mean() const {
    // An image without pixels leaves its box empty, and the division below would be by zero.
    if (pixels.empty()) return qRgb(0, 0, 0);
    long long r = 0, g = 0, b = 0;
    for (QRgb pixel : pixels) {
      r += qRed(pixel);
      g += qGreen(pixel);
      b += qBlue(pixel);
    }
    auto n = static_cast<long long>(pixels.size());
    return qRgb(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
  }
};

std::vector<QRgb> MedianCut(const QImage& image, int colours) {
  std::vector<Box> boxes(1);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) boxes[0].pixels.push_back(image.pixel(x, y));
  while (static_cast<int>(boxes.size()) < colours) {
    auto widest = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return std::max({a.Spread(0), a.Spread(1), a.Spread(2)}) <
             std::max({b.Spread(0), b.Spread(1), b.Spread(2)});
    });
    // A single pixel has range 0, so if its box is the widest, no box has differing colours left
    // to separate.
    if (widest->pixels.size() < 2) break;
    int channel = 0;
    for (int c = 1; c < 3; ++c)
      if (widest->Spread(c) > widest->Spread(channel)) channel = c;
    auto& pixels = widest->pixels;
    auto middle = pixels.begin() + static_cast<long>(pixels.size() / 2);
    // A full sort isn't needed: this only brings the smaller values before the middle and the
    // others from there on. With at least two pixels neither half is empty; five are split into
    // two and three.
    std::nth_element(pixels.begin(), middle, pixels.end(), [channel](QRgb a, QRgb b) {
      return Box::Channel(a, channel) < Box::Channel(b, channel);
    });
    Box upper{std::vector<QRgb>(middle, pixels.end())};
    pixels.erase(middle, pixels.end());
    // Comes last, as growing the vector may move the boxes and leave widest and pixels dangling.
    boxes.push_back(std::move(upper));
  }
  std::vector<QRgb> palette;
  for (const Box& box : boxes) palette.push_back(box.Mean());
  // If splitting stopped early, black fills the palette up to the promised size.
  palette.resize(static_cast<std::size_t>(colours), qRgb(0, 0, 0));
  return palette;
}

int Nearest(const std::vector<QRgb>& palette, int r, int g, int b) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < static_cast<int>(palette.size()); ++i) {
    int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
    // Green differences weigh most and blue ones least: being 10 off costs 400 in green but 200 in
    // blue. On a tie the earlier entry stays, so the black filling never displaces an equal colour
    // before it.
    int distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

}  // namespace

IndexedImage Quantize(const QImage& source, int colours) {
  QImage image = source.convertToFormat(QImage::Format_RGB32);
  IndexedImage result;
  result.width = image.width();
  result.height = image.height();
  result.palette = MedianCut(image, colours);
  result.indices.resize(static_cast<std::size_t>(result.width * result.height));
  // Error rows for diffusion: this row and the next, one spare column on each side.
  std::vector<std::array<int, 3>> current(static_cast<std::size_t>(result.width + 2)),
      next(static_cast<std::size_t>(result.width + 2));
  for (int y = 0; y < result.height; ++y) {
    // After the swap this row holds errors already used up, which must not be added again.
    std::fill(next.begin(), next.end(), std::array<int, 3>{});
    for (int x = 0; x < result.width; ++x) {
      QRgb pixel = image.pixel(x, y);
      auto& error = current[static_cast<std::size_t>(x + 1)];
      // Errors are kept in sixteenths and divided only here: a stored 40 adds 2. Clamping keeps
      // the sum a valid colour.
      int r = std::clamp(qRed(pixel) + error[0] / 16, 0, 255);
      int g = std::clamp(qGreen(pixel) + error[1] / 16, 0, 255);
      int b = std::clamp(qBlue(pixel) + error[2] / 16, 0, 255);
      int index = Nearest(result.palette, r, g, b);
      result.indices[static_cast<std::size_t>(y * result.width + x)] =
          static_cast<std::uint8_t>(index);
      // Measured from the clamped value, so whatever was cut off is not passed on.
      const int residual[3] = {r - qRed(result.palette[index]), g - qGreen(result.palette[index]),
                               b - qBlue(result.palette[index])};
      for (int c = 0; c < 3; ++c) {
        // The shares 7, 3, 5 and 1 add up to 16. They go right, below left, below and below right;
        // pixel x sits in slot x + 1, so the spare columns catch what leaves the image at either
        // side.
        current[static_cast<std::size_t>(x + 2)][c] += residual[c] * 7;
        next[static_cast<std::size_t>(x)][c] += residual[c] * 3;
        next[static_cast<std::size_t>(x + 1)][c] += residual[c] * 5;
        next[static_cast<std::size_t>(x + 2)][c] += residual[c];
      }
    }
    std::swap(current, next);
  }
  return result;
}
