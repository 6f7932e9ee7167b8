// A palette for an image by median cut, and the image mapped onto it.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<QRgb> palette;          // exactly the requested number of colours
  std::vector<std::uint8_t> indices;  // row by row, top row first
};

// Chooses `colours` colours for `image` and maps each pixel to the nearest of them, with
// Floyd-Steinberg error diffusion to keep gradients smooth.
IndexedImage Quantize(const QImage& image, int colours);
