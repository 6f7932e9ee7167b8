// The names of an archive's further volumes, in the two namings RAR uses:
// new: name.part1.rar, name.part2.rar ... (the width of the number is kept: part01, part001);
// old: name.rar, name.r00 ... name.r99, name.s00 ...
#pragma once

#include <string>

namespace unrar {

enum class VolumeNaming { Old, New };

// The name of the volume that follows `current`.
std::string NextVolumeName(const std::string& current, VolumeNaming naming);

}  // namespace unrar
