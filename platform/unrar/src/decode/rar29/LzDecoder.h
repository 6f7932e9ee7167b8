// The LZ blocks of RAR 2.9: the table read that starts a block and the symbol loop that fills
// the window with literals and matches.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decode/rar29/BitReader.h"
#include "decode/rar29/DecodeResult.h"
#include "decode/rar29/FilterQueue.h"
#include "decode/rar29/HuffmanCode.h"
#include "decode/rar29/Window.h"

namespace unrar::rar4 {

// Why a block decoder handed control back before reaching its limit.
enum class BlockEnd {
  Limit,      // the window reached the limit it was given
  EndOfData,  // the stream marked the end of the file's data
  NewBlock,   // a new block header follows
};

class LzDecoder {
 public:
  // Forgets everything, as at the start of a non-solid stream.
  void Reset();

  // Reads the code tables of a new LZ block; the block kind bit has been read already.
  DecodeResult ReadTables(BitReader& bits);

  // Decodes symbols until the window reaches `limit` or the block ends. With
  // BlockEnd::EndOfData, TablesKept() says whether the next file of a solid stream goes on
  // with the current tables.
  DecodeResult Decode(BitReader& bits, Window& window, FilterQueue& filters, std::uint64_t limit,
                      BlockEnd& end);

  // Called when a file's data ended by its size: reads the end marker that may still follow,
  // as its last bit says whether the next file of a solid stream brings new tables.
  void ReadTrailingEndMarker(BitReader& bits);

  bool TablesKept() const { return tablesKept_; }

 private:
  static constexpr std::size_t kMainSymbols = 299;
  static constexpr std::size_t kDistanceSymbols = 60;
  static constexpr std::size_t kLowDistanceSymbols = 17;
  static constexpr std::size_t kRepeatSymbols = 28;
  static constexpr std::size_t kTableSize =
      kMainSymbols + kDistanceSymbols + kLowDistanceSymbols + kRepeatSymbols;

  DecodeResult ReadFilter(BitReader& bits, const Window& window, FilterQueue& filters);
  // Returns 0 when the low bits cannot be decoded.
  std::uint32_t ReadLongDistance(BitReader& bits, int slot);
  void PushDistance(std::uint32_t distance);

  std::array<std::uint8_t, kTableSize> lengths_{};  // the last table, base of delta coding
  HuffmanCode main_;
  HuffmanCode distance_;
  HuffmanCode lowDistance_;
  HuffmanCode repeat_;
  std::array<std::uint32_t, 4> oldDistances_{};
  std::uint32_t lastLength_ = 0;
  std::uint32_t lastDistance_ = 0;
  std::uint32_t lowDistanceValue_ = 0;
  std::uint32_t lowDistanceRepeats_ = 0;
  bool tablesKept_ = false;
  std::vector<std::uint8_t> record_;
};

}  // namespace unrar::rar4
