// Compressed RAR 4 comments need a RAR 2.9 decoder of our own; libarchive has no entry point
// for a lone comment stream. Until that decoder is wired in here, such comments are reported
// as unreadable rather than guessed.
#include "comment_decoder.h"

namespace unrar {

std::optional<std::vector<std::uint8_t>> DecodeRar4Comment(std::span<const std::uint8_t>,
                                                           std::uint64_t, std::uint8_t) {
  return std::nullopt;
}

}  // namespace unrar
