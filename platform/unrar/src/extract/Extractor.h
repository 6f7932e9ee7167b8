// Processing of the entry whose header was read last: skipping, testing or extracting it,
// with every failure mapped onto an ERAR code and nothing half-written left behind.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "archive/VolumeSet.h"
#include "decode/Decoder.h"
#include "decode/LibarchiveDecoder.h"
#include "decode/rar29/Rar29Decoder.h"
#include "extract/Destination.h"
#include "extract/OutputSink.h"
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
  DecodeResult CopyStored(UnpackedSink& sink, std::uint64_t limit);
  DecodeResult DecodeRar29(UnpackedSink& sink);
  int Verify(const DecodeResult& result, const OutputSink& sink);
  int Refuse(int code);
  int ExtractFile(int folder, const std::string& leaf);
  int ExtractSymlink(int folder, const std::vector<std::string>& folders, const std::string& leaf);
  int ExtractNonFolder(const std::vector<std::string>& folders, const std::string& leaf);
  int ExtractCopyOrHardLink(const std::vector<std::string>& folders, const std::string& leaf);

  VolumeSet& volumes_;
  LibarchiveDecoder libarchive_;
  rar4::Rar29Decoder rar29_;
  Destination destination_;
  RARProcessDataProc dataCallback_ = nullptr;
  std::unique_ptr<std::uint8_t[]> copyBuffer_;
  // Each output name placed by this archive (destination, NUL, path), with the stored name
  // of the entry that placed it.
  std::unordered_map<std::string, std::string> placedNames_;
};

}  // namespace unrar
