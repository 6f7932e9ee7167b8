#include "decode/DecoderChoice.h"

namespace unrar {

Rar4Decoder ChooseRar4Decoder(const Entry& entry) {
  // Unpack versions 15, 20 and 26 use the RAR 1.5 and 2.0 algorithms, which no source open
  // to us describes; 29 and 36 are RAR 2.9's.
  if (entry.unpVer == 29 || entry.unpVer == 36) return Rar4Decoder::Rar29;
  return Rar4Decoder::Unsupported;
}

}  // namespace unrar
