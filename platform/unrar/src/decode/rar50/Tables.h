// The four Huffman codes a RAR 5 block decodes with, and the table read that builds them
// from the code lengths at the start of a block (themselves packed with a 20-symbol
// pre-code).
#pragma once

#include "decode/rar29/HuffmanCode.h"
#include "decode/rar50/BlockBits.h"

namespace unrar::rar5 {

constexpr int kMainSymbols = 306;
constexpr int kLowDistanceSymbols = 16;
constexpr int kLengthSymbols = 44;
// The distance alphabet: 64 slots reach 4 GB back; RAR 7.0's 80 reach 2^40.
constexpr int kDistanceSymbols = 64;
constexpr int kWideDistanceSymbols = 80;

struct Codes {
  rar4::HuffmanCode main;         // literals, filters, repeats and match lengths
  rar4::HuffmanCode distance;     // distance slots
  rar4::HuffmanCode lowDistance;  // the low 4 bits of long distances
  rar4::HuffmanCode length;       // lengths of repeated distances
};

// Reads the tables for a distance alphabet of `distanceSymbols` and builds `codes` from
// them. False for a corrupt table (a repeat with nothing to repeat, an over-subscribed code)
// or one that runs past the block's end.
bool ReadTables(BlockBits& bits, int distanceSymbols, Codes& codes);

}  // namespace unrar::rar5
