// The RAR 1.5 decoder alone (unpack version 15).
#include "DecoderTarget.h"
#include "decode/rar15/Rar15Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One decoder lives across calls, so state from an earlier input is still in it when a new
  // input's first file arrives with solid false.
  static unrar::rar4::Rar15Decoder decoder;
  return fuzz::DecodeFiles(data, size, [&](auto& source, auto& sink, const fuzz::FileRun& run) {
    decoder.Decode(source, sink, run.unpackedSize, run.dictionarySize, run.solid);
  });
}
