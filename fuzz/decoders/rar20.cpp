// The RAR 2.0 decoder alone (unpack versions 20 and 26; LZ and the multimedia mode).
#include "DecoderTarget.h"
#include "decode/rar20/Rar20Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static unrar::rar4::Rar20Decoder decoder;
  return fuzz::DecodeFiles(data, size, [&](auto& source, auto& sink, const fuzz::FileRun& run) {
    decoder.Decode(source, sink, run.unpackedSize, run.dictionarySize, run.solid);
  });
}
