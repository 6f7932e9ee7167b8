// Our own check of an XM module's structure, made before the player sees the file: the player
// accepts truncated modules and plays silence, which would hide a broken file from the user.
#pragma once

#include <cstdint>
#include <span>

namespace midas {

// Returns MIDAS_OK when header, patterns, instrument and sample headers and sample data of
// the XM module in `file` all lie within it and hold values the format allows, otherwise the
// MIDAS_ERR_... code of the first fault found. Bytes after the last sample are allowed.
std::int32_t CheckXmStructure(std::span<const std::uint8_t> file);

}  // namespace midas
