// A compressed stream of blocks, each a table read and then symbols of its codes, as RAR 2.0
// and 2.9 write them. One stream packs one file, or all files of a solid archive in turn:
// each file's packed data is a bit stream of its own, and one that continues a stream opens
// with a block switch under the previous file's codes, so it brings its own tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BitWriter.h"
#include "Block.h"
#include "Huffman.h"

namespace mkrar::compress {

class BlockStream {
 public:
  virtual ~BlockStream() = default;
  // The packed data of the stream's next file; `data` must not be empty.
  std::string PackFile(std::string_view data);
  // Hands the stream's next file to another coder: the block switch that the next file's
  // data opens with (empty when no block is open), before the other coder's block header.
  // The file after that one, if it is this stream's again, opens with a table read.
  std::string HandOver();

 protected:
  BlockStream() = default;
  // The sizes of the codes that blocks use now, and per code the symbol that must always be
  // coded (the block switch), or -1.
  virtual std::vector<unsigned> CodeSizes() const = 0;
  virtual std::vector<int> SwitchSymbols() const = 0;
  // Adds the symbols that end a block and announce a table read.
  virtual void AddSwitch(Block& block) const = 0;
  // Adds what ends a file's data, if the format marks it.
  virtual void AddFileEnd(Block&) const {}
  // Writes a table read of `codes`.
  virtual void WriteTable(BitWriter& out, const std::vector<HuffmanCode>& codes) const = 0;
  // Codes the file's bytes (appended to what the stream had) through NextToken() and block().
  virtual void Encode(std::string_view data) = 0;

  // Call before each symbol group: ends a full block with a switch.
  void NextToken();
  Block& block() { return *block_; }

 private:
  // Opens the next file's data with a block switch under the last block's codes, if any.
  void WriteSwitch();
  void Flush();

  BitWriter out_;
  std::unique_ptr<Block> block_;
  std::vector<HuffmanCode> codes_;  // of the last block written; empty before the first
};

}  // namespace mkrar::compress
