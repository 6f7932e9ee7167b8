// Which decoder unpacks a compressed RAR 1.5-4.x entry.
#pragma once

#include "Entry.h"

namespace unrar {

enum class Rar4Decoder {
  Libarchive,   // libarchive's RAR 2.9 decoder
  Unsupported,  // nothing here decodes it: reported as such, never guessed
};

Rar4Decoder ChooseRar4Decoder(const Entry& entry);

}  // namespace unrar
