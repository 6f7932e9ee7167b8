/*
 * Records a block as one ordered list of operations, so symbols and raw bits replay in the order
 * they were added. BuildCodes counts symbols per code and derives the codes; WriteTo then replays
 * the list with them and empties it.
 */
#include "Block.h"

namespace mkrar::compress {

Block::Block(std::vector<unsigned> codeSizes) : codeSizes_(std::move(codeSizes)) {}

void Block::Symbol(unsigned code, unsigned symbol) {
  ops_.push_back({symbol, static_cast<std::uint8_t>(code), 0});
  ++symbols_;
}

void Block::Bits(std::uint32_t value, unsigned count) {
  // A count of 0 marks a symbol, so an empty bit field must be dropped or it would be written as a
  // symbol of code 0.
  if (count != 0) ops_.push_back({value, 0, static_cast<std::uint8_t>(count)});
}

std::vector<HuffmanCode> Block::BuildCodes(unsigned maxLength,
                                           const std::vector<int>& mustCode) const {
  std::vector<std::vector<std::uint64_t>> frequencies;
  for (unsigned size : codeSizes_) frequencies.emplace_back(size, 0);
  for (const Op& op : ops_) {
    if (op.count == 0) ++frequencies[op.code][op.value];
  }
  std::vector<HuffmanCode> codes;
  for (std::size_t c = 0; c < frequencies.size(); ++c) {
    // Frequency 1 is enough for a nonzero length; a symbol already used keeps its real count.
    if (c < mustCode.size() && mustCode[c] >= 0 && frequencies[c][mustCode[c]] == 0)
      frequencies[c][mustCode[c]] = 1;
    codes.emplace_back(LimitedCodeLengths(std::move(frequencies[c]), maxLength));
  }
  return codes;
}

void Block::WriteTo(BitWriter& out, const std::vector<HuffmanCode>& codes) {
  for (const Op& op : ops_) {
    if (op.count == 0) {
      codes[op.code].Write(out, op.value);
    } else {
      out.Put(op.value, op.count);
    }
  }
  ops_.clear();
  symbols_ = 0;
}

}  // namespace mkrar::compress
