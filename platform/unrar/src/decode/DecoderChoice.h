// Which decoder unpacks a compressed RAR 1.5-4.x entry, and whether it continues a solid
// stream.
#pragma once

#include <cstdint>
#include <memory>

#include "archive/Entry.h"
#include "decode/StreamDecoder.h"

namespace unrar {

enum class Rar4Decoder {
  Rar15,        // our own RAR 1.5 decoder (unpack version 15)
  Rar20,        // our own RAR 2.0 decoder (unpack versions 20 and 26), multimedia mode too
  Rar29,        // our own RAR 2.9 decoder (LZ, PPMd, filters, solid streams)
  Unsupported,  // nothing here decodes it: reported as such, never guessed
};

// By the unpack version the header gives.
Rar4Decoder ChooseRar4Decoder(std::uint8_t unpVer);

// True when the entry goes on with the stream of the entries before it. RAR 1.5 knows only the
// archive's solid flag; later versions mark each file.
bool ContinuesSolidStream(const Entry& entry, bool archiveSolid);

// A fresh decoder of that kind; null for Unsupported.
std::unique_ptr<rar4::StreamDecoder> MakeRar4Decoder(Rar4Decoder kind);

}  // namespace unrar
