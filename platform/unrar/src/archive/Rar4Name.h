// File names of RAR 1.5-4.x headers: the 8-bit name, the UTF-8 name and the compressed
// UTF-16 name that follows a NUL, all returned as UTF-8 with '/' between folders.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace unrar {

// Expands the compressed UTF-16 name `encoded` (the bytes after the NUL) against the 8-bit
// name `ascii`; nothing when the encoding refers past the 8-bit name.
std::optional<std::u16string> DecodeRar4UnicodeName(std::span<const std::uint8_t> ascii,
                                                    std::span<const std::uint8_t> encoded);

// The name field of a file header. `unicodeFlag` is file flag 0x0200; `hostOs` chooses the
// code page of an 8-bit name that is not UTF-8 (the OEM page for DOS and Windows hosts).
std::string Rar4FileName(std::span<const std::uint8_t> field, bool unicodeFlag,
                         std::uint8_t hostOs);

}  // namespace unrar
