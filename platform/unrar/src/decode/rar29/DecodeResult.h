// How a decoding step ended; shared by the decoder's parts and its callers.
#pragma once

namespace unrar::rar4 {

enum class DecodeResult {
  Ok,           // the file was decoded whole (or, inside the decoder, the step went well)
  BadData,      // the packed data is damaged or ends early
  ReadError,    // the source reported a read error
  SinkStopped,  // the sink refused a block
  Unsupported,  // a feature we do not decode, such as an unknown filter
  NoMemory,     // the window or the model could not be allocated
};

}  // namespace unrar::rar4
