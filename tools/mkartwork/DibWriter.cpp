/*
 * Builds both files in memory, byte by byte, and leaves writing to disk as a separate step. The
 * header, palette and pixel rows are the same for both, so one function appends them to a byte
 * buffer; the bitmap puts a file header before them, the icon a directory before and a mask after.
 * Offsets and sizes are computed from the palette and row lengths, so those must agree with what
 * is appended.
 */
#include "DibWriter.h"

#include <cstdint>
#include <fstream>

namespace {

// Appends numbers low byte first on any host. U8 keeps the low 8 bits only, so wider values can be
// passed down without masking.
class Bytes {
 public:
  void U8(unsigned value) { bytes.push_back(static_cast<char>(value & 0xFF)); }
  void U16(unsigned value) {
    U8(value);
    U8(value >> 8);
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  std::vector<char> bytes;
};

// Rows are padded to a multiple of 4 bytes: 5 pixels of 8 bits need 5 bytes and take (40 + 31) /
// 32 * 4 = 8.
int RowBytes(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// BITMAPINFOHEADER, palette and bottom-up pixel rows. An icon's header counts the mask too.
void InfoAndPixels(Bytes& out, const IndexedImage& image, int bitsPerPixel, int headerHeight) {
  int row = RowBytes(image.width, bitsPerPixel);
  out.U32(40);
  out.U32(static_cast<std::uint32_t>(image.width));
  out.U32(static_cast<std::uint32_t>(headerHeight));
  out.U16(1);
  out.U16(static_cast<unsigned>(bitsPerPixel));
  out.U32(0);  // BI_RGB
  // Counts the colour rows only, also for an icon, whose mask is appended later.
  out.U32(static_cast<std::uint32_t>(row * image.height));
  out.U32(3780);  // 96 pixels per inch
  out.U32(3780);
  out.U32(static_cast<std::uint32_t>(image.palette.size()));
  out.U32(0);
  // Palette entries are stored blue first, with a zero byte to fill up four.
  for (QRgb colour : image.palette) {
    out.U8(static_cast<unsigned>(qBlue(colour)));
    out.U8(static_cast<unsigned>(qGreen(colour)));
    out.U8(static_cast<unsigned>(qRed(colour)));
    out.U8(0);
  }
  for (int y = image.height - 1; y >= 0; --y) {
    // One element for each output byte; those past the last pixel stay zero as padding.
    std::vector<unsigned> packed(static_cast<std::size_t>(row), 0);
    for (int x = 0; x < image.width; ++x) {
      // With 4 bits, the left pixel of a pair takes the high half: indices 3 and 10 make 0x3A.
      // This needs indices below 16, as a larger one would spill into its neighbour.
      unsigned index = image.indices[static_cast<std::size_t>(y * image.width + x)];
      if (bitsPerPixel == 8)
        packed[static_cast<std::size_t>(x)] = index;
      else
        packed[static_cast<std::size_t>(x / 2)] |= x % 2 == 0 ? index << 4 : index;
    }
    for (unsigned byte : packed) out.U8(byte);
  }
}

}  // namespace

std::vector<char> BitmapFile(const IndexedImage& image, int bitsPerPixel) {
  Bytes out;
  // For the 256-colour artwork the pixels start at 14 + 40 + 1024 = 1078, and with 400 x 300 bytes
  // the file has 121078.
  std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(image.palette.size());
  std::uint32_t size =
      offset + static_cast<std::uint32_t>(RowBytes(image.width, bitsPerPixel) * image.height);
  out.U8('B');
  out.U8('M');
  out.U32(size);
  out.U32(0);
  out.U32(offset);
  InfoAndPixels(out, image, bitsPerPixel, image.height);
  return out.bytes;
}

std::vector<char> IconFile(const IndexedImage& image, int bitsPerPixel,
                           const std::vector<bool>& opaque) {
  // Built first, because the directory in front of it states its length.
  Bytes dib;
  InfoAndPixels(dib, image, bitsPerPixel, image.height * 2);
  int maskRow = RowBytes(image.width, 1);
  for (int y = image.height - 1; y >= 0; --y) {
    // A set mask bit means transparent, with the leftmost pixel in the top bit: pixel 10 is bit
    // 0x20 of byte 1.
    std::vector<unsigned> packed(static_cast<std::size_t>(maskRow), 0);
    for (int x = 0; x < image.width; ++x)
      if (!opaque[static_cast<std::size_t>(y * image.width + x)])
        packed[static_cast<std::size_t>(x / 8)] |= 0x80u >> (x % 8);
    for (unsigned byte : packed) dib.U8(byte);
  }
  Bytes out;
  out.U16(0);
  out.U16(1);  // an icon
  out.U16(1);  // one image
  // A side of 256 is cut to 0 here, which is how the format writes 256.
  out.U8(static_cast<unsigned>(image.width));
  out.U8(static_cast<unsigned>(image.height));
  out.U8(static_cast<unsigned>(image.palette.size() >= 256 ? 0 : image.palette.size()));
  out.U8(0);
  out.U16(1);
  out.U16(static_cast<unsigned>(bitsPerPixel));
  out.U32(static_cast<std::uint32_t>(dib.bytes.size()));
  // The image follows the 6-byte header and the single 16-byte directory entry.
  out.U32(6 + 16);
  out.bytes.insert(out.bytes.end(), dib.bytes.begin(), dib.bytes.end());
  return out.bytes;
}

bool WriteFile(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open makes the write do nothing and leaves the stream failed, so this one test covers
  // both.
  return static_cast<bool>(file);
}
