/*
 * Unpacks a compressed archive comment that is held whole in memory. Both functions wrap the
 * packed bytes in a MemorySource, let a newly made decoder pull from it and write into a
 * MemorySink, and return the collected bytes only when the decoder reports Ok. Any other result
 * gives nothing, so text unpacked before a failure is dropped. No state outlives a call.
 */
#include "archive/CommentDecoder.h"

#include <algorithm>

#include "decode/DecoderChoice.h"
#include "decode/rar50/Rar50Decoder.h"

namespace unrar {

namespace {

class MemorySource final : public PackedSource {
 public:
  explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The span doubles as the read position: each call cuts off what it copied, and once the span is
  // empty the result is 0.
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size());
    std::copy_n(bytes_.begin(), n, buffer);
    bytes_ = bytes_.subspan(n);
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  // A view, not a copy: the caller's packed bytes must outlive the source.
  std::span<const std::uint8_t> bytes_;
};

class MemorySink final : public UnpackedSink {
 public:
  bool Write(const std::uint8_t* data, std::size_t size) override {
    bytes.insert(bytes.end(), data, data + size);
    return true;
  }
  std::vector<std::uint8_t> bytes;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> DecodeRar4Comment(std::span<const std::uint8_t> packed,
                                                           std::uint64_t unpackedSize,
                                                           std::uint8_t unpVer) {
  // A comment is its own stream: a fresh, non-solid decoder with the smallest window.
  const std::unique_ptr<rar4::StreamDecoder> decoder = MakeRar4Decoder(ChooseRar4Decoder(unpVer));
  if (!decoder) return std::nullopt;
  MemorySource source(packed);
  MemorySink sink;
  if (decoder->Decode(source, sink, unpackedSize, 64 * 1024, false) != rar4::DecodeResult::Ok) {
    return std::nullopt;
  }
  // The move is needed because a member of a local object is not moved implicitly on return;
  // without it the whole text would be copied.
  return std::move(sink.bytes);
}

std::optional<std::vector<std::uint8_t>> DecodeRar5Comment(std::span<const std::uint8_t> packed,
                                                           const Entry& header) {
  // A fresh stream of its own, whatever the header says of solid data.
  rar5::Rar50Decoder decoder;
  MemorySource source(packed);
  MemorySink sink;
  const rar5::FileParameters file{.unpackedSize = header.unpSize,
                                  .sizeKnown = header.unpSizeKnown,
                                  .dictionarySize = header.dictionarySize,
                                  .solid = false,
                                  .wideDistances = header.wideDistances};
  if (decoder.Decode(source, sink, file) != rar5::DecodeResult::Ok) return std::nullopt;
  return std::move(sink.bytes);
}

}  // namespace unrar
