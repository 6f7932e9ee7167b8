// One file through a decoder, from bytes in memory to bytes in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "MemoryStreams.h"
#include "decode/StreamDecoder.h"

namespace old_methods_test {

struct Decoded {
  unrar::rar4::DecodeResult result;
  std::vector<std::uint8_t> bytes;
};

// `chunk` bounds each read of the packed data, as a volume boundary would.
inline Decoded DecodeFile(unrar::rar4::StreamDecoder& decoder,
                          const std::vector<std::uint8_t>& packed, std::uint64_t size,
                          bool solid = false, std::size_t chunk = 1 << 16) {
  rar4_test::MemorySource source(packed, chunk);
  rar4_test::CollectingSink sink;
  const auto result = decoder.Decode(source, sink, size, 0, solid);
  return {result, std::move(sink.bytes)};
}

}  // namespace old_methods_test
