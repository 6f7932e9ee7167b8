// How an entry's packed data becomes its unpacked data: the decoders' shared result.
#pragma once

#include <cstdint>

namespace unrar {

enum class DecodeStatus {
  Ok,           // all the entry's data went to the sink
  BadData,      // the packed data is damaged, ends early or decodes to too much
  SourceError,  // the volume set failed (its error() gives the code)
  SinkStopped,  // the sink refused a block
  Unsupported,  // a method, version or feature this library does not decode
  NoMemory,
};

struct DecodeResult {
  DecodeStatus status = DecodeStatus::Ok;
  std::uint64_t produced = 0;  // bytes handed to the sink
};

}  // namespace unrar
