// Block reader of the RAR 1.5-4.x container: main header, file headers, CMT sub-blocks, the
// embedded old-style comments and the end block, each checked against its header CRC.
#pragma once

#include "archive/Block.h"

namespace unrar {

class Rar4Reader final : public FormatReader {
 public:
  ReadStatus ReadMain(VolumeFile& file, MainHeader& main) override;
  ReadStatus ReadBlock(VolumeFile& file, Block& block) override;
};

}  // namespace unrar
