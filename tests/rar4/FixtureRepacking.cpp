/*
 * Parses just enough of a RAR 4 archive held in memory to find its first file header and packed
 * data, then rewrites those bytes. FindFirstEntry supplies the offsets by which the other two
 * public functions slice the archive. Both patch copies of the headers at fixed offsets and seal
 * each copy last, because the checksum covers the patched fields. Splitting copies the packed
 * bytes unchanged and only builds new headers around each share.
 */
#include "FixtureRepacking.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace rar4_test {

namespace {

constexpr std::uint8_t kMarker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t kFileHeader = 0x74;
constexpr std::uint8_t kSubBlock = 0x7A;

// Reads little-endian: bytes 0x34, 0x12 give 0x1234. There is no bounds check, so the caller must
// ensure that at + 1 is inside the vector.
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(b, at) | Get16(b, at + 2) << 16);
}
void Set16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  Set16(b, at, v & 0xFFFF);
  Set16(b, at + 2, v >> 16);
}
std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(0, data, static_cast<uInt>(size)));
}
// A header's CRC covers its bytes from the type on.
void SealHeader(std::vector<std::uint8_t>& header) {
  // The low 16 bits of the CRC-32 go into the two bytes that the CRC itself skips. Any field
  // changed after this call makes the header invalid again.
  Set16(header, 0, Crc(header.data() + 2, header.size() - 2) & 0xFFFF);
}

}  // namespace

bool FindFirstEntry(const std::vector<std::uint8_t>& archive, FirstEntry& entry) {
  if (archive.size() < 7 + 13 || std::memcmp(archive.data(), kMarker, 7) != 0) return false;
  entry.mainHeader = 7;
  std::size_t at = entry.mainHeader + Get16(archive, entry.mainHeader + 5);
  // Eleven bytes cover the 7 common header bytes and the 4-byte size that may follow, so the reads
  // below stay in range.
  while (at + 11 <= archive.size()) {
    const std::uint8_t type = archive[at + 2];
    const std::uint16_t flags = Get16(archive, at + 3);
    const std::size_t size = Get16(archive, at + 5);
    // Flag 0x8000 says that data follows the header; for a file header this is the packed size.
    const std::size_t added = (flags & 0x8000) ? Get32(archive, at + 7) : 0;
    // A size of 0 with no added data would leave `at` where it is and loop forever.
    if (size < 7) return false;
    if (type == kFileHeader) {
      entry.header = at;
      entry.headerSize = size;
      entry.data = at + size;
      entry.dataSize = added;
      // Fails when the archive ends before the packed data does.
      return entry.data + entry.dataSize <= archive.size();
    }
    if (type != kSubBlock) return false;
    at += size + added;
  }
  return false;
}

bool SetFirstEntryUnpackVersion(std::vector<std::uint8_t>& archive, std::uint8_t version) {
  FirstEntry entry;
  if (!FindFirstEntry(archive, entry)) return false;
  std::vector<std::uint8_t> header(archive.begin() + static_cast<std::ptrdiff_t>(entry.header),
                                   archive.begin() + static_cast<std::ptrdiff_t>(entry.data));
  // Offset 24 holds the version needed to extract. The header keeps its length, so it can be
  // copied back over the same range.
  header[24] = version;
  SealHeader(header);
  std::copy(header.begin(), header.end(),
            archive.begin() + static_cast<std::ptrdiff_t>(entry.header));
  return true;
}

std::string SplitFirstEntry(const std::vector<std::uint8_t>& archive, const std::string& folder,
                            const std::string& base, int parts) {
  FirstEntry entry;
  if (!FindFirstEntry(archive, entry)) return {};
  const std::vector<std::uint8_t> mainHeader(
      archive.begin() + static_cast<std::ptrdiff_t>(entry.mainHeader),
      archive.begin() + static_cast<std::ptrdiff_t>(entry.header));
  const std::vector<std::uint8_t> fileHeader(
      archive.begin() + static_cast<std::ptrdiff_t>(entry.header),
      archive.begin() + static_cast<std::ptrdiff_t>(entry.data));
  // The CRC of the whole unpacked file, kept aside because only the last part carries it.
  const std::uint32_t fileCrc = Get32(fileHeader, 16);

  std::string first;
  std::size_t offset = 0;
  for (int part = 0; part < parts; ++part) {
    const bool last = part == parts - 1;
    // The last part also takes the remainder: 103 bytes in 4 parts give 25, 25, 25 and 28.
    const std::size_t size = last ? entry.dataSize - offset : entry.dataSize / parts;
    const std::uint8_t* data = archive.data() + entry.data + offset;
    offset += size;

    std::vector<std::uint8_t> volume(kMarker, kMarker + 7);
    std::vector<std::uint8_t> main = mainHeader;
    // Volume, new naming, and on the first one the first-volume flag.
    Set16(main, 3, Get16(main, 3) | 0x0001 | 0x0010 | (part == 0 ? 0x0100 : 0));
    SealHeader(main);
    volume.insert(volume.end(), main.begin(), main.end());

    std::vector<std::uint8_t> file = fileHeader;
    // 0x0001 means continued from the previous volume, 0x0002 continued in the next. A middle part
    // gets both, and the flags already set are kept.
    Set16(file, 3, Get16(file, 3) | (part > 0 ? 0x0001 : 0) | (last ? 0 : 0x0002));
    Set32(file, 7, static_cast<std::uint32_t>(size));
    // Every part but the last carries the CRC of its own packed bytes.
    Set32(file, 16, last ? fileCrc : Crc(data, size));
    SealHeader(file);
    volume.insert(volume.end(), file.begin(), file.end());
    volume.insert(volume.end(), data, data + size);

    // An end block of 7 bytes without a body; its flag 0x0001 tells the reader that another volume
    // follows.
    std::vector<std::uint8_t> end{0, 0, 0x7B, 0, 0, 7, 0};
    Set16(end, 3, 0x4000 | (last ? 0 : 0x0001));
    SealHeader(end);
    volume.insert(volume.end(), end.begin(), end.end());

    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".part%02d.rar", part + 1);
    const std::string path = folder + "/" + base + suffix;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(volume.data()),
               static_cast<std::streamsize>(volume.size()));
    if (part == 0) first = path;
  }
  return first;
}

}  // namespace rar4_test
