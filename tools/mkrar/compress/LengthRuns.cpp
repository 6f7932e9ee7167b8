/*
 * Packs the code lengths of a set of Huffman codes into run symbols and writes them under a small
 * pre-code of their own. Constructing a LengthTable does all the computing: it joins the lengths,
 * run-codes them and builds the pre-code from the symbol counts. The writing methods only read
 * that result; the pre-code has to go out before the runs, which cannot be read without it.
 */
#include "LengthRuns.h"

#include <algorithm>

namespace mkrar::compress {

const RunStyle& Rar20Runs() {
  static const RunStyle style{19, {{16, 3, 2}}, {{17, 3, 3}, {18, 11, 7}}};
  return style;
}

const RunStyle& Rar29Runs() {
  static const RunStyle style{20, {{16, 3, 3}, {17, 11, 7}}, {{18, 3, 3}, {19, 11, 7}}};
  return style;
}

namespace {

// Codes `run` lengths with the run symbols while at least the shortest run fits, and
// returns how many are left over.
std::size_t CodeRuns(std::size_t run, const std::vector<RunSymbol>& symbols,
                     std::vector<PreCodeSymbol>& out) {
  for (;;) {
    const RunSymbol* fitting = nullptr;
    for (const RunSymbol& symbol : symbols) {
      // The last fit wins, so the symbols must stand in ascending order of minimum. With the RAR
      // 2.9 style, 140 zeros give symbol 19 with extra 127 (138 zeros), and the 2 left over are
      // too few for a run.
      if (symbol.minimum <= run) fitting = &symbol;
    }
    if (fitting == nullptr) return run;
    const std::size_t longest = fitting->minimum + (std::size_t{1} << fitting->extraBits) - 1;
    const std::size_t take = std::min(run, longest);
    out.push_back(
        {fitting->symbol, static_cast<std::uint32_t>(take - fitting->minimum), fitting->extraBits});
    run -= take;
  }
}

}  // namespace

std::vector<PreCodeSymbol> LengthRuns(const std::vector<std::uint8_t>& lengths,
                                      const RunStyle& style) {
  std::vector<PreCodeSymbol> out;
  for (std::size_t i = 0; i < lengths.size();) {
    const std::uint8_t length = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == length) ++run;
    i += run;
    // A repeat symbol refers to the length before it, so a nonzero run sends its first length
    // plainly: five 8s become a plain 8 and a repeat of 4.
    if (length != 0) {
      out.push_back({length, 0, 0});
      --run;
    }
    run = CodeRuns(run, length == 0 ? style.zeros : style.repeats, out);
    for (; run > 0; --run) out.push_back({length, 0, 0});
  }
  return out;
}

LengthTable::LengthTable(const std::vector<HuffmanCode>& codes, const RunStyle& style) {
  std::vector<std::uint8_t> lengths;
  for (const HuffmanCode& code : codes)
    lengths.insert(lengths.end(), code.Lengths().begin(), code.Lengths().end());
  runs_ = LengthRuns(lengths, style);
  std::vector<std::uint64_t> frequencies(style.preCodeSize, 0);
  for (const PreCodeSymbol& run : runs_) ++frequencies[run.symbol];
  // The limit of 15 lets WritePreCode send each length in one nibble.
  preCode_ = HuffmanCode(LimitedCodeLengths(std::move(frequencies), 15));
}

void LengthTable::WritePreCode(BitWriter& out) const {
  const auto& lengths = preCode_.Lengths();
  for (std::size_t i = 0; i < lengths.size();) {
    std::size_t zeros = 0;
    while (i + zeros < lengths.size() && lengths[i + zeros] == 0) ++zeros;
    if (zeros >= 3) {
      // The second nibble is thus 1 to 14, apart from the 0 that marks a plain 15: 20 zeros go as
      // 15, 14, then 15, 2.
      const std::size_t run = std::min<std::size_t>(zeros, 16);
      out.Put(15, 4);
      out.Put(static_cast<std::uint32_t>(run - 2), 4);
      i += run;
      continue;
    }
    out.Put(lengths[i], 4);
    if (lengths[i] == 15) out.Put(0, 4);
    ++i;
  }
}

void LengthTable::WriteRuns(BitWriter& out) const {
  for (const PreCodeSymbol& run : runs_) {
    preCode_.Write(out, run.symbol);
    out.Put(run.extra, run.extraBits);
  }
}

}  // namespace mkrar::compress
