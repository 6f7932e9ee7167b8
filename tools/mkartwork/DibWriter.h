// Writes palette images as device-independent bitmaps: a .bmp file, and an .ico file.
#pragma once

#include <string>
#include <vector>

#include "Palette.h"

// An uncompressed bottom-up bitmap file of 8 bits per pixel (256 colours) or 4 (16).
std::vector<char> BitmapFile(const IndexedImage& image, int bitsPerPixel);
// An icon file with one image; `opaque` (one flag per pixel, top row first) gives the mask.
std::vector<char> IconFile(const IndexedImage& image, int bitsPerPixel,
                           const std::vector<bool>& opaque);

bool WriteFile(const std::string& path, const std::vector<char>& bytes);
