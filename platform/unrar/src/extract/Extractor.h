// Processing of the entry whose header was read last: skipping, testing or extracting it,
// with every failure mapped onto an ERAR code and nothing half-written left behind.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "archive/VolumeSet.h"
#include "decode/Decoder.h"
#include "decode/DecoderChoice.h"
#include "decode/rar50/Rar50Decoder.h"
#include "extract/Destination.h"
#include "extract/OutputSink.h"
#include "extract/PlacedNames.h"
#include "unrar.h"

namespace unrar {

class Extractor {
 public:
  explicit Extractor(VolumeSet& volumes);
  ~Extractor();

  void SetDataCallback(RARProcessDataProc callback) { dataCallback_ = callback; }

  int Skip();
  int Test();
  // Writes the entry below `destPath` ("" for the current folder) under `localName` (the
  // entry's name in the locale's form), or to `destName` exactly when that is not empty.
  int Extract(const std::string& destPath, const std::string& destName,
              const std::string& localName);

 private:
  DecodeResult Decode(UnpackedSink& sink);
  DecodeResult DecodeFrom(PackedSource& packed, UnpackedSink& sink);
  DecodeResult DecodeEncrypted(PackedSource& encrypted, UnpackedSink& sink);
  DecodeResult CopyStored(PackedSource& packed, UnpackedSink& sink, std::uint64_t limit);
  // The copy buffer, at least large enough for `dataSize` bytes up to its limit.
  std::span<std::uint8_t> CopyBuffer(std::uint64_t dataSize);
  DecodeResult DecodeRar4(Rar4Decoder kind, PackedSource& packed, UnpackedSink& sink);
  DecodeResult DecodeRar5(PackedSource& packed, UnpackedSink& sink);
  int Verify(const DecodeResult& result, const OutputSink& sink);
  int Refuse(int code);
  int ExtractFile(int folder, const std::string& leaf);
  int ExtractSymlink(int folder, const std::vector<std::string>& folders, const std::string& leaf);
  // `destination` is the DestPath that the entry's placed names are kept under.
  int ExtractNonFolder(const std::string& destination, const std::vector<std::string>& folders,
                       const std::string& leaf);
  int ExtractCopyOrHardLink(const std::string& destination, const std::vector<std::string>& folders,
                            const std::string& leaf);

  VolumeSet& volumes_;
  std::unique_ptr<rar5::Rar50Decoder> rar5Decoder_;
  // The decoder of the last compressed RAR 4 entry, kept for the solid stream's next file.
  std::unique_ptr<rar4::StreamDecoder> rar4Decoder_;
  Rar4Decoder rar4DecoderKind_ = Rar4Decoder::Unsupported;
  Destination destination_;
  RARProcessDataProc dataCallback_ = nullptr;
  // Grown to the largest data copied yet, up to a limit: most archives store nothing.
  std::unique_ptr<std::uint8_t[]> copyBuffer_;
  std::size_t copyBufferSize_ = 0;
  // The keyring's hash key of the file being extracted, when its checksums are keyed.
  const std::array<std::uint8_t, 32>* checksumKey_ = nullptr;
  PlacedNames placedNames_;
};

}  // namespace unrar
