// What the RAR 1.5 and RAR 2.0 decoders share around their inner loops: whether a file goes on
// with the stream before it, and the run of one file through the window to the sink.
#pragma once

#include <algorithm>
#include <cstdint>

#include "decode/Streams.h"
#include "decode/rar29/BitReader.h"
#include "decode/rar29/DecodeResult.h"
#include "decode/rar29/Window.h"

namespace unrar::rar4 {

// Whether a file continues the stream: a solid file does once a stream has begun, unless a
// file of that stream failed.
class SolidChain {
 public:
  // Begins a file of the stream: a fresh stream gets a window of `windowSize` and
  // `startStream()` sets the decoder's state afresh; a file that continues it grows the
  // window to `windowSize`, keeping its history. Ok to decode the file; BadData when the
  // stream's history is lost; NoMemory without a window (nothing can continue the stream).
  template <typename StartStream>
  DecodeResult BeginFile(bool solid, Window& window, std::uint64_t windowSize,
                         StartStream&& startStream) {
    if (solid && started_) {
      if (broken_) return DecodeResult::BadData;
      if (window.Grow(windowSize)) return DecodeResult::Ok;
      broken_ = true;
      return DecodeResult::NoMemory;
    }
    if (!window.Reset(windowSize)) {
      started_ = false;
      return DecodeResult::NoMemory;
    }
    started_ = true;
    broken_ = false;
    startStream();
    return DecodeResult::Ok;
  }
  void Finish(DecodeResult result) { broken_ = result != DecodeResult::Ok; }
  // Whether a file with this solid flag goes on with the stream begun before it.
  bool Continues(bool solid) const { return solid && started_; }

 private:
  bool started_ = false;
  bool broken_ = false;
};

// Hands the window's bytes from position `from` to `to` to `out`, in two pieces where the ring
// wraps. Returns false when `out` stops.
inline bool EmitWindow(const Window& window, UnpackedSink& out, std::uint64_t from,
                       std::uint64_t to) {
  while (from < to) {
    const std::uint64_t offset = from & (window.Size() - 1);
    const std::uint64_t piece = std::min(to - from, window.Size() - offset);
    if (!out.Write(window.At(from), piece)) return false;
    from += piece;
  }
  return true;
}

// Decodes a file of `size` bytes: `step(limit, fileEnd)` decodes into `window` until its
// position reaches `limit` (one match may run past it, never past `fileEnd`) and returns Ok,
// or fails; the output goes to `out` after each step. Half a window per step leaves room for
// any match of these formats, so nothing is overwritten before it is out.
template <typename Step>
DecodeResult DecodeThroughWindow(Window& window, UnpackedSink& out, std::uint64_t size,
                                 Step&& step) {
  std::uint64_t flushed = window.Position();
  const std::uint64_t fileEnd = flushed + size;
  while (flushed < fileEnd) {
    const DecodeResult result = step(std::min(fileEnd, flushed + window.Size() / 2), fileEnd);
    if (result != DecodeResult::Ok) return result;
    if (!EmitWindow(window, out, flushed, window.Position())) return DecodeResult::SinkStopped;
    flushed = window.Position();
  }
  return DecodeResult::Ok;
}

// The result of a step that ended on bad data: a failed read of the source is reported as such.
inline DecodeResult ReadFailureFirst(DecodeResult result, const BitReader& bits) {
  return result == DecodeResult::BadData && bits.ReadFailed() ? DecodeResult::ReadError : result;
}

}  // namespace unrar::rar4
