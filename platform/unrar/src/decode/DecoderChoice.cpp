#include "decode/DecoderChoice.h"

#include "decode/rar15/Rar15Decoder.h"
#include "decode/rar20/Rar20Decoder.h"
#include "decode/rar29/Rar29Decoder.h"

namespace unrar {

Rar4Decoder ChooseRar4Decoder(std::uint8_t unpVer) {
  switch (unpVer) {
    case 15:
      return Rar4Decoder::Rar15;
    case 20:
    case 26:  // 26 only widens the size fields
      return Rar4Decoder::Rar20;
    case 29:
    case 36:
      return Rar4Decoder::Rar29;
    default:
      return Rar4Decoder::Unsupported;
  }
}

bool ContinuesSolidStream(const Entry& entry, bool archiveSolid) {
  // The first file of a RAR 1.5 solid archive starts the stream: the decoder knows it as the
  // first one it sees.
  return ChooseRar4Decoder(entry.unpVer) == Rar4Decoder::Rar15 ? archiveSolid : entry.solid;
}

std::unique_ptr<rar4::StreamDecoder> MakeRar4Decoder(Rar4Decoder kind) {
  switch (kind) {
    case Rar4Decoder::Rar15:
      return std::make_unique<rar4::Rar15Decoder>();
    case Rar4Decoder::Rar20:
      return std::make_unique<rar4::Rar20Decoder>();
    case Rar4Decoder::Rar29:
      return std::make_unique<rar4::Rar29Decoder>();
    case Rar4Decoder::Unsupported:
      break;
  }
  return nullptr;
}

}  // namespace unrar
