// The headers of a plain archive sealed with a password, as an archive with encrypted headers
// stores them: so that a target can mutate the headers' plain bytes and still have the library
// decrypt them, instead of mutating ciphertext that decrypts to noise.
//
// The blocks are found by their own size fields, read as leniently as a mutated input needs:
// where a block runs past the end, the rest is left as it is. RAR 4 keeps the main header in
// the clear (with the encrypted-headers flag set) and puts the salt before each later header;
// RAR 5 gets an encryption header after its signature and a fresh IV before each header. Data
// areas stay as they were.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "Encrypt.h"

namespace fuzz {

namespace sealed {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kRar4Signature[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t kRar5Signature[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

inline bool StartsWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

inline std::uint64_t Le(std::span<const std::uint8_t> data, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = width; i-- > 0;) value = value << 8 | data[at + i];
  return value;
}

// A vint at `at`, or false where it runs past the end or past 10 bytes.
inline bool Vint(std::span<const std::uint8_t> data, std::size_t& at, std::uint64_t& value) {
  value = 0;
  for (int i = 0; i < 10 && at < data.size(); ++i) {
    const std::uint8_t byte = data[at++];
    value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) return true;
  }
  return false;
}

inline void PutVint(Bytes& out, std::uint64_t value) {
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    out.push_back(value ? (low | 0x80) : low);
  } while (value);
}

inline void Append(Bytes& out, std::span<const std::uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Appends the block at `at` with its header sealed and moves past it; false where the header
// runs past the end.
inline bool SealBlock(std::span<const std::uint8_t> data, std::size_t& at, std::size_t headerSize,
                      std::uint64_t dataSize, const mkrar::ArchiveCipher& cipher, Bytes& out) {
  if (headerSize > data.size() - at) return false;
  const auto header = data.subspan(at, headerSize);
  Append(out, cipher.EncryptHeader(Bytes(header.begin(), header.end())));
  at += headerSize;
  const std::size_t area =
      static_cast<std::size_t>(std::min<std::uint64_t>(dataSize, data.size() - at));
  Append(out, data.subspan(at, area));
  at += area;
  return true;
}

inline void SealRar4(std::span<const std::uint8_t> data, const mkrar::ArchiveCipher& cipher,
                     Bytes& out) {
  std::size_t at = sizeof kRar4Signature;
  Append(out, data.first(at));
  // The main header in the clear, flagged, its checksum made right again.
  if (data.size() - at >= 7 && data[at + 2] == 0x73) {
    const std::size_t size = std::max<std::size_t>(7, Le(data, at + 5, 2));
    if (size <= data.size() - at) {
      Bytes main(data.begin() + at, data.begin() + at + size);
      main[3] |= 0x80;
      const auto crc = crc32(0, main.data() + 2, static_cast<uInt>(main.size() - 2));
      main[0] = static_cast<std::uint8_t>(crc);
      main[1] = static_cast<std::uint8_t>(crc >> 8);
      Append(out, main);
      at += size;
    }
  }
  while (data.size() - at >= 7) {
    const std::uint64_t flags = Le(data, at + 3, 2);
    const std::size_t size = Le(data, at + 5, 2);
    std::uint64_t dataSize = 0;
    if ((flags & 0x8000) && size >= 11 && size <= data.size() - at) {
      dataSize = Le(data, at + 7, 4);
      // A file header's high 32 bits of the packed size.
      if ((flags & 0x0100) && size >= 36) dataSize |= Le(data, at + 32, 4) << 32;
    }
    if (size < 7 || !SealBlock(data, at, size, dataSize, cipher, out)) break;
  }
  Append(out, data.subspan(at));
}

inline void SealRar5(std::span<const std::uint8_t> data, const mkrar::ArchiveCipher& cipher,
                     Bytes& out) {
  std::size_t at = sizeof kRar5Signature;
  Append(out, data.first(at));
  Bytes body;
  PutVint(body, 4);  // archive encryption header
  PutVint(body, 0);
  Append(body, cipher.Rar5ArchiveRecord());
  Bytes header;
  PutVint(header, body.size());
  Append(header, body);
  const auto crc = crc32(0, header.data(), static_cast<uInt>(header.size()));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  Append(out, header);
  while (data.size() - at > 4) {
    std::size_t field = at + 4;
    std::uint64_t size = 0, type = 0, flags = 0, extraSize = 0, dataSize = 0;
    if (!Vint(data, field, size) || size > data.size() - field) break;
    const std::size_t headerEnd = field + static_cast<std::size_t>(size);
    const auto fields = data.first(headerEnd);
    if (Vint(fields, field, type) && Vint(fields, field, flags) && (flags & 0x0002)) {
      if ((flags & 0x0001) == 0 || Vint(fields, field, extraSize)) Vint(fields, field, dataSize);
    }
    if (!SealBlock(data, at, headerEnd - at, dataSize, cipher, out)) break;
  }
  Append(out, data.subspan(at));
}

}  // namespace sealed

// `volume` with its headers sealed by the cipher of its format; anything that is not a RAR
// archive comes back as it was.
inline sealed::Bytes SealHeaders(std::span<const std::uint8_t> volume,
                                 const mkrar::ArchiveCipher& rar4,
                                 const mkrar::ArchiveCipher& rar5) {
  sealed::Bytes out;
  if (sealed::StartsWith(volume, sealed::kRar5Signature)) {
    sealed::SealRar5(volume, rar5, out);
  } else if (sealed::StartsWith(volume, sealed::kRar4Signature)) {
    sealed::SealRar4(volume, rar4, out);
  } else {
    sealed::Append(out, volume);
  }
  return out;
}

}  // namespace fuzz
