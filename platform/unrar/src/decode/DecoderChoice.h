// Which decoder unpacks a compressed RAR 1.5-4.x entry.
#pragma once

#include "archive/Entry.h"

namespace unrar {

enum class Rar4Decoder {
  Rar29,        // our own RAR 2.9 decoder (LZ, PPMd, filters, solid streams)
  Unsupported,  // nothing here decodes it: reported as such, never guessed
};

Rar4Decoder ChooseRar4Decoder(const Entry& entry);

}  // namespace unrar
