// One block of a stream: the symbols of its codes and the raw bits between them, kept until
// the block is complete, since its codes follow from the symbols' frequencies and must be
// written before them.
#pragma once

#include <cstdint>
#include <vector>

#include "BitWriter.h"
#include "Huffman.h"

namespace mkrar::compress {

class Block {
 public:
  // `codeSizes`: the number of symbols of each code the block uses.
  explicit Block(std::vector<unsigned> codeSizes);

  void Symbol(unsigned code, unsigned symbol);
  void Bits(std::uint32_t value, unsigned count);
  std::size_t SymbolCount() const { return symbols_; }

  // Length-limited codes for the symbols so far; `mustCode` lists, per code, symbols that get
  // a code even when unused (a later block switch needs them).
  std::vector<HuffmanCode> BuildCodes(unsigned maxLength, const std::vector<int>& mustCode) const;
  // Writes the symbols and bits with `codes`, and starts an empty block.
  void WriteTo(BitWriter& out, const std::vector<HuffmanCode>& codes);

 private:
  struct Op {
    std::uint32_t value;
    std::uint8_t code;   // for a symbol
    std::uint8_t count;  // raw bits; 0 for a symbol
  };
  std::vector<unsigned> codeSizes_;
  std::vector<Op> ops_;
  std::size_t symbols_ = 0;
};

}  // namespace mkrar::compress
