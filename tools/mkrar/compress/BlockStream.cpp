#include "BlockStream.h"

namespace mkrar::compress {

namespace {
// Symbols per block: tables adapt to the data at a cost of a few hundred bytes each.
constexpr std::size_t kBlockSymbols = 1 << 15;
constexpr unsigned kMaxCodeLength = 15;
}  // namespace

std::string BlockStream::PackFile(std::string_view data) {
  WriteSwitch();
  block_ = std::make_unique<Block>(CodeSizes());
  Encode(data);
  AddFileEnd(*block_);
  Flush();
  return out_.Take();
}

std::string BlockStream::HandOver() {
  WriteSwitch();
  codes_.clear();
  return out_.Take();
}

void BlockStream::WriteSwitch() {
  if (codes_.empty()) return;
  Block opening(CodeSizes());
  AddSwitch(opening);
  opening.WriteTo(out_, codes_);
}

void BlockStream::NextToken() {
  if (block_->SymbolCount() < kBlockSymbols) return;
  AddSwitch(*block_);
  Flush();
  block_ = std::make_unique<Block>(CodeSizes());
}

void BlockStream::Flush() {
  codes_ = block_->BuildCodes(kMaxCodeLength, SwitchSymbols());
  WriteTable(out_, codes_);
  block_->WriteTo(out_, codes_);
}

}  // namespace mkrar::compress
