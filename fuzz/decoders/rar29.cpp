// The RAR 2.9-4.x decoder alone (unpack versions 29 and 36).
#include "DecoderTarget.h"
#include "decode/rar29/Rar29Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static unrar::rar4::Rar29Decoder decoder;
  return fuzz::DecodeFiles(data, size, [&](auto& source, auto& sink, const fuzz::FileRun& run) {
    decoder.Decode(source, sink, run.unpackedSize, run.dictionarySize, run.solid);
  });
}
