// Unpacking of a compressed comment: RAR 1.5-4.x (a CMT sub-block or an old-style comment)
// and RAR 5 (a CMT service header).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "archive/Entry.h"

namespace unrar {

// The comment's text, or nothing when this library cannot decode the packed comment (an
// unknown unpack version) or it is damaged; the caller checks the comment's CRC.
std::optional<std::vector<std::uint8_t>> DecodeRar4Comment(std::span<const std::uint8_t> packed,
                                                           std::uint64_t unpackedSize,
                                                           std::uint8_t unpVer);

// The same for a RAR 5 comment, whose header gives these fields as for a file.
std::optional<std::vector<std::uint8_t>> DecodeRar5Comment(std::span<const std::uint8_t> packed,
                                                           const Entry& header);

}  // namespace unrar
