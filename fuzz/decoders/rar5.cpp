// The RAR 5 decoder alone (RAR 5.0's algorithm and RAR 7.0's variant).
#include "DecoderTarget.h"
#include "decode/rar50/Rar50Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One decoder serves all files of an input, so a solid file continues from the state its
  // predecessor left.
  static unrar::rar5::Rar50Decoder decoder;
  return fuzz::DecodeFiles(data, size, [&](auto& source, auto& sink, const fuzz::FileRun& run) {
    // The outcome is not checked: after damaged data the next file still runs. Flag byte 2 gives
    // sizeKnown false, and the sink then refuses excess bytes instead of aborting.
    decoder.Decode(source, sink,
                   {.unpackedSize = run.unpackedSize,
                    .sizeKnown = !run.sizeUnknown,
                    .dictionarySize = run.dictionarySize,
                    .solid = run.solid,
                    .wideDistances = run.wideDistances});
  });
}
