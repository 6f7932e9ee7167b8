// The PPMd blocks of RAR 2.9: the block header that starts or continues a model, and the
// character loop with RAR's escape sequences (end of block, end of data, filters, matches).
#pragma once

#include <cstdint>
#include <vector>

#include "decode/rar29/BitReader.h"
#include "decode/rar29/DecodeResult.h"
#include "decode/rar29/FilterQueue.h"
#include "decode/rar29/LzDecoder.h"
#include "decode/rar29/PpmdModel.h"
#include "decode/rar29/RangeDecoder.h"
#include "decode/rar29/Window.h"

namespace unrar::rar4 {

class PpmdBlockDecoder {
 public:
  // Forgets the model, as at the start of a non-solid stream.
  void Reset() { model_.Discard(); }

  // Reads the header of a PPMd block; the block kind bit has been read already.
  DecodeResult ReadHeader(BitReader& bits);

  // Decodes characters until the window reaches `limit` or the block ends.
  DecodeResult Decode(BitReader& bits, Window& window, FilterQueue& filters, std::uint64_t limit,
                      BlockEnd& end);

  // Called when a file's data ended by its size: decodes the end mark ESC, 2 that the archiver
  // puts after the last byte, so that a model the next file goes on with is where the
  // archiver's was. Returns false when the data holds something else there; the model is then
  // forgotten, and a next file that would go on with it fails instead of decoding garbage.
  bool ReadEndMarker();

 private:
  PpmdModel model_;
  RangeDecoder range_;
  int escape_ = 2;
  std::vector<std::uint8_t> record_;
};

}  // namespace unrar::rar4
