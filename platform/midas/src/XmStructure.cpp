// The XM layout (version 1.04): a 60-byte preamble, a header of its own stated size with the
// song values and the order list, then each pattern (header + packed data), then each
// instrument (header, its sample headers, its sample data). All values little-endian.
#include "XmStructure.h"

#include <cstring>

#include "midas11.h"

namespace midas {
namespace {

constexpr char kMagic[] = "Extended Module: ";
// Without the terminating zero: 17 bytes are compared.
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
constexpr std::size_t kVersionOffset = 58;
constexpr std::size_t kHeaderOffset = 60;
constexpr std::uint16_t kVersion = 0x0104;
// Header fields up to the order list: size, song length, restart, channels, patterns,
// instruments, flags, tempo, bpm.
constexpr std::uint32_t kHeaderMinimum = 20;
// Header size (4 bytes), packing (1), rows (2) and packed data size (2).
constexpr std::uint32_t kPatternHeaderMinimum = 9;
// Size, name, type and sample count; the sample header size follows when there are samples.
constexpr std::uint32_t kInstrumentHeaderMinimum = 29;
// The 29 bytes above plus the 4 of the sample header size, which stands at offset 29.
constexpr std::uint32_t kInstrumentWithSamplesMinimum = 33;
constexpr std::uint32_t kSampleHeaderMinimum = 40;

constexpr unsigned kMaxSongLength = 256;
constexpr unsigned kMaxChannels = 128;
constexpr unsigned kMaxPatterns = 256;
constexpr unsigned kMaxInstruments = 255;
constexpr unsigned kMaxRows = 256;

// Little-endian access to the file's bytes. U8, U16 and U32 check no bounds, so a caller must
// first have had the range confirmed by Has, directly or as part of a larger range.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> file) : file_(file) {}

  // Subtracts instead of adding offset and count, since a sum could wrap round; the first test
  // keeps the difference from going below zero. In a file of 100 bytes, 10 bytes at offset 90 pass
  // and 11 fail; 0 bytes at offset 100 pass.
  bool Has(std::size_t offset, std::uint64_t count) const {
    return offset <= file_.size() && count <= file_.size() - offset;
  }
  unsigned U8(std::size_t offset) const { return file_[offset]; }
  std::uint16_t U16(std::size_t offset) const {
    return static_cast<std::uint16_t>(file_[offset] | file_[offset + 1] << 8);
  }
  std::uint32_t U32(std::size_t offset) const {
    return static_cast<std::uint32_t>(U16(offset)) | static_cast<std::uint32_t>(U16(offset + 2))
                                                         << 16;
  }

 private:
  std::span<const std::uint8_t> file_;
};

struct SongHeader {
  unsigned patterns;
  unsigned instruments;
};

// Needs the size field first, then the whole header, before it reads the other fields. The size
// counts from offset 60, its own first byte, so a size of 276 puts `next` at 336, where the
// patterns begin.
std::int32_t CheckHeader(const Reader& in, SongHeader& song, std::size_t& next) {
  if (!in.Has(kHeaderOffset, 4)) return MIDAS_ERR_XM_HEADER_TRUNCATED;
  const std::uint32_t size = in.U32(kHeaderOffset);
  if (size < kHeaderMinimum) return MIDAS_ERR_XM_HEADER_RANGE;
  if (!in.Has(kHeaderOffset, size)) return MIDAS_ERR_XM_HEADER_TRUNCATED;
  const unsigned songLength = in.U16(kHeaderOffset + 4);
  const unsigned channels = in.U16(kHeaderOffset + 8);
  song.patterns = in.U16(kHeaderOffset + 10);
  song.instruments = in.U16(kHeaderOffset + 12);
  if (songLength == 0 || songLength > kMaxSongLength || channels == 0 || channels > kMaxChannels ||
      song.patterns > kMaxPatterns || song.instruments > kMaxInstruments) {
    return MIDAS_ERR_XM_HEADER_RANGE;
  }
  next = kHeaderOffset + size;
  return MIDAS_OK;
}

// `next` comes in at the first pattern header and, on success, goes out just behind the last
// pattern's data. With a count of 0 it stays where it is.
std::int32_t CheckPatterns(const Reader& in, unsigned count, std::size_t& next) {
  for (unsigned i = 0; i < count; ++i) {
    if (!in.Has(next, kPatternHeaderMinimum)) return MIDAS_ERR_XM_PATTERNS_TRUNCATED;
    const std::uint32_t headerSize = in.U32(next);
    const unsigned packing = in.U8(next + 4);
    const unsigned rows = in.U16(next + 5);
    const std::uint16_t dataSize = in.U16(next + 7);
    if (headerSize < kPatternHeaderMinimum || packing != 0 || rows == 0 || rows > kMaxRows) {
      return MIDAS_ERR_XM_PATTERN_DAMAGED;
    }
    // Added in 64 bits: in 32 bits a header size of 0xFFFFFFFF with 2 data bytes would wrap to 1
    // and pass.
    if (!in.Has(next, std::uint64_t{headerSize} + dataSize)) {
      return MIDAS_ERR_XM_PATTERNS_TRUNCATED;
    }
    next += headerSize + dataSize;
  }
  return MIDAS_OK;
}

// Walks each instrument in file order: its header, all its sample headers, then all its sample
// data. Every size is checked against the file before `next` moves over it.
std::int32_t CheckInstruments(const Reader& in, unsigned count, std::size_t& next) {
  for (unsigned i = 0; i < count; ++i) {
    if (!in.Has(next, 4)) return MIDAS_ERR_XM_INSTRUMENTS_TRUNCATED;
    const std::uint32_t headerSize = in.U32(next);
    if (headerSize < kInstrumentHeaderMinimum) return MIDAS_ERR_XM_INSTRUMENT_DAMAGED;
    if (!in.Has(next, headerSize)) return MIDAS_ERR_XM_INSTRUMENTS_TRUNCATED;
    // The count fills bytes 27 and 28, the last two of the smallest header allowed, so the check
    // above covers it.
    const unsigned samples = in.U16(next + 27);
    std::uint32_t sampleHeaderSize = 0;
    if (samples > 0) {
      if (headerSize < kInstrumentWithSamplesMinimum) return MIDAS_ERR_XM_INSTRUMENT_DAMAGED;
      sampleHeaderSize = in.U32(next + 29);
      if (sampleHeaderSize < kSampleHeaderMinimum) return MIDAS_ERR_XM_INSTRUMENT_DAMAGED;
    }
    next += headerSize;
    // Two samples with headers of 40 bytes need 80 bytes here; without samples the product is 0
    // and passes.
    if (!in.Has(next, std::uint64_t{samples} * sampleHeaderSize)) {
      return MIDAS_ERR_XM_INSTRUMENTS_TRUNCATED;
    }
    std::uint64_t sampleBytes = 0;
    for (unsigned s = 0; s < samples; ++s) {
      // A sample header starts with the length of its data. The data lie behind the last header,
      // so the lengths are only summed here and checked after the loop. The sum cannot overflow:
      // at most 65535 lengths of 32 bits each.
      sampleBytes += in.U32(next);
      next += sampleHeaderSize;
    }
    if (!in.Has(next, sampleBytes)) return MIDAS_ERR_XM_SAMPLES_TRUNCATED;
    next += static_cast<std::size_t>(sampleBytes);
  }
  return MIDAS_OK;
}

}  // namespace

// Each step runs only if the one before succeeded, as it starts at the `next` that step left and
// uses counts that CheckHeader has limited.
std::int32_t CheckXmStructure(std::span<const std::uint8_t> file) {
  if (file.size() < kMagicSize || std::memcmp(file.data(), kMagic, kMagicSize) != 0) {
    return MIDAS_ERR_NOT_XM;
  }
  const Reader in(file);
  if (!in.Has(kVersionOffset, 2)) return MIDAS_ERR_XM_HEADER_TRUNCATED;
  // The bytes 04 01 in the file read as 0x0104.
  if (in.U16(kVersionOffset) != kVersion) return MIDAS_ERR_XM_VERSION;
  SongHeader song{};
  std::size_t next = 0;
  std::int32_t result = CheckHeader(in, song, next);
  if (result == MIDAS_OK) result = CheckPatterns(in, song.patterns, next);
  if (result == MIDAS_OK) result = CheckInstruments(in, song.instruments, next);
  return result;
}

}  // namespace midas
