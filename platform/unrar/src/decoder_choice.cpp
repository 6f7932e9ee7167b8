#include "decoder_choice.h"

namespace unrar {

Rar4Decoder ChooseRar4Decoder(const Entry& entry) {
  // Unpack versions 15, 20 and 26 use the RAR 1.5 and 2.0 algorithms, which libarchive
  // cannot decode (it would take them for RAR 2.9 data).
  if (entry.unpVer != 29 && entry.unpVer != 36) return Rar4Decoder::Unsupported;
  // libarchive 3.6.2 refuses every entry that continues a solid stream.
  if (entry.solid) return Rar4Decoder::Unsupported;
  return Rar4Decoder::Libarchive;
}

}  // namespace unrar
