// Block reader of the RAR 5.0 container: the archive encryption header, main header, file
// and service headers with their extra records, and the end header, each checked against
// its CRC32.
#pragma once

#include "archive/Block.h"

namespace unrar {

class Rar5Reader final : public FormatReader {
 public:
  ReadStatus ReadMain(VolumeFile& file, MainHeader& main) override;
  ReadStatus ReadBlock(VolumeFile& file, Block& block) override;
};

}  // namespace unrar
