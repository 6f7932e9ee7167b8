// A RAR 2.9 stream (UNP_VER 29) of PPMd blocks: the library's PPMd model driven by the bytes
// to code, with a range encoder. One stream packs one file, or the files of a solid archive
// in turn. Each file's packed data opens a block (a new model, or one that goes on with the
// model of the files before), codes its bytes (the escape byte as ESC, 1), switches to a new
// block of the same model every `blockBytes` bytes if asked (ESC, 0), and ends with ESC, 2
// as the archiver does, so that the model of the next file starts where the decoder's is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "RangeEncoder.h"
#include "decode/rar29/PpmdModel.h"

namespace mkrar::compress {

struct PpmdSettings {
  unsigned order = 6;            // 2 to 16, or 19 to 64 in steps of 3
  unsigned memoryMb = 16;        // model memory, 1 to 256 MiB
  bool newModelPerFile = false;  // each file of a solid stream starts a new model
  std::uint8_t escape = 2;       // sent in the block header when it is not 2
  std::size_t blockBytes = 0;    // bytes per block; 0: one block per file
};

class PpmdStream {
 public:
  // Throws WriteError for an order or a memory size RAR cannot state.
  explicit PpmdStream(const PpmdSettings& settings);
  // The packed data of the stream's next file; `data` must not be empty.
  std::string PackFile(std::string_view data);

 private:
  void StartBlock(bool newModel);
  void Code(std::uint8_t symbol);

  PpmdSettings settings_;
  std::uint8_t orderCode_ = 0;
  unrar::rar4::PpmdModel model_;
  RangeEncoder range_;
  std::string out_;  // the file's packed bytes before the open block's
};

}  // namespace mkrar::compress
