// Unpacking of a compressed RAR 1.5-4.x comment (a CMT sub-block or an old-style comment).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace unrar {

// The comment's text, or nothing when this library cannot decode the packed comment (an
// unknown unpack version) or it is damaged; the caller checks the comment's CRC.
std::optional<std::vector<std::uint8_t>> DecodeRar4Comment(std::span<const std::uint8_t> packed,
                                                           std::uint64_t unpackedSize,
                                                           std::uint8_t unpVer);

}  // namespace unrar
