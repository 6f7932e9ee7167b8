// Code lengths as a table read transmits them: each length a pre-code symbol (0–15, as the
// previous table is zeroed first), or a run of the previous length or of zeros.
#pragma once

#include <cstdint>
#include <vector>

#include "BitWriter.h"
#include "Huffman.h"

namespace mkrar::compress {

struct RunSymbol {
  unsigned symbol;
  unsigned minimum;    // the run length coded by extra bits of 0
  unsigned extraBits;  // so the longest run is minimum + 2^extraBits − 1
};

// A format's run symbols, the longer ones last.
struct RunStyle {
  unsigned preCodeSize;
  std::vector<RunSymbol> repeats;  // runs of the previous length
  std::vector<RunSymbol> zeros;    // runs of zeros
};

const RunStyle& Rar20Runs();
// RAR 2.9's, which RAR 5 shares.
const RunStyle& Rar29Runs();

struct PreCodeSymbol {
  unsigned symbol;
  std::uint32_t extra;
  unsigned extraBits;
};

std::vector<PreCodeSymbol> LengthRuns(const std::vector<std::uint8_t>& lengths,
                                      const RunStyle& style);

// What a table read sends after its pre-code lengths: the run-coded lengths of `codes`,
// concatenated, and the pre-code they are written with.
class LengthTable {
 public:
  LengthTable(const std::vector<HuffmanCode>& codes, const RunStyle& style);
  const std::vector<std::uint8_t>& PreCodeLengths() const { return preCode_.Lengths(); }
  // The pre-code's lengths in 4 bits each, as RAR 2.9 and 5 send them: 15 is an escape, then
  // 0 means a length of 15 and z > 0 a run of z + 2 zeros.
  void WritePreCode(BitWriter& out) const;
  void WriteRuns(BitWriter& out) const;

 private:
  std::vector<PreCodeSymbol> runs_;
  HuffmanCode preCode_;
};

}  // namespace mkrar::compress
