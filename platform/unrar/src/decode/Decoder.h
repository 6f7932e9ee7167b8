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
  // With BadData before any data was read: the ERAR code of why an encrypted entry's key
  // could not be had (a missing or wrong password, too many salts), else 0.
  int keyFailure = 0;
};

}  // namespace unrar
