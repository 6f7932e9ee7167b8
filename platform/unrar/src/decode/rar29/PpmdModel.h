// The PPMd variant H model (Dmitry Shkarin's order-N context model, as RAR 2.9 uses it),
// reproduced bit-exactly: every decision of its allocator and of its frequency updates
// shapes the decoding of all later symbols.
//
// The model lives in one arena; links between its records are 32-bit offsets into it.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "decode/rar29/PageMemory.h"
#include "decode/rar29/RangeDecoder.h"

namespace unrar::rar4 {

class PpmdModel {
 public:
  // Starts a new model of `memorySize` bytes and order `maxOrder` (2 to 64). Returns false
  // when the memory cannot be had.
  bool Start(std::uint32_t memorySize, int maxOrder);
  bool Started() const { return started_; }
  void Discard() { started_ = false; }

  // Decodes the next byte, or returns -1 when the data is damaged.
  int DecodeSymbol(RangeDecoder& range);

  // Codes the next byte with `coder` and updates the model. The coder makes each choice the
  // model offers: among the states of a context (and their escape) with
  //   int Choose(std::uint32_t total, std::uint32_t count, At at)
  // where at(i) is the SymbolFrequency of state i and the escape takes what the states leave
  // of `total`; it returns the state's index, `count` for the escape or -1 for damaged data;
  // and in a binary context with
  //   int Bit(std::uint32_t zero, std::uint8_t symbol)
  // which returns 0 for the context's symbol (of probability zero / 2^14), 1 for the escape.
  // The range decoder chooses by the data it reads; an encoder by the byte it is given.
  // Returns the byte, or -1 when the data is damaged.
  template <class Coder>
  int CodeSymbol(Coder& coder);

 private:
  using Ref = std::uint32_t;  // offset into the arena; 0 is "none"
  static constexpr std::uint32_t kStateSize = 6;

  struct See {
    std::uint16_t summ;
    std::uint8_t shift;
    std::uint8_t count;
  };

  // Record fields. A context is NumStats (16 bits), SummFreq (16), Stats (32), Suffix (32);
  // a binary context keeps its single state in place of SummFreq and Stats. A state is
  // Symbol (8), Freq (8), Successor (32).
  std::uint16_t Load16(Ref at) const {
    std::uint16_t value;
    std::memcpy(&value, memory_.Data() + at, 2);
    return value;
  }
  std::uint32_t Load32(Ref at) const {
    std::uint32_t value;
    std::memcpy(&value, memory_.Data() + at, 4);
    return value;
  }
  void Store16(Ref at, std::uint32_t value) {
    const auto narrow = static_cast<std::uint16_t>(value);
    std::memcpy(memory_.Data() + at, &narrow, 2);
  }
  void Store32(Ref at, std::uint32_t value) { std::memcpy(memory_.Data() + at, &value, 4); }
  std::uint8_t& Byte(Ref at) { return memory_.Data()[at]; }

  std::uint32_t NumStats(Ref context) const { return Load16(context); }
  std::uint32_t SummFreq(Ref context) const { return Load16(context + 2); }
  Ref Stats(Ref context) const { return Load32(context + 4); }
  Ref Suffix(Ref context) const { return Load32(context + 8); }
  static Ref OneState(Ref context) { return context + 2; }
  std::uint8_t& Symbol(Ref state) { return memory_.Data()[state]; }
  std::uint8_t& Freq(Ref state) { return memory_.Data()[state + 1]; }
  Ref Successor(Ref state) const { return Load32(state + 2); }
  void SetSuccessor(Ref state, Ref successor) { Store32(state + 2, successor); }
  void SwapStates(Ref a, Ref b);
  SymbolFrequency At(Ref state) const { return {memory_.Data()[state], memory_.Data()[state + 1]}; }

  // The steps of coding a symbol, between the coder's choices.
  void BeginSymbol();
  int FoundInContext(std::uint32_t index);
  void EscapeFromContext();
  std::uint16_t& BinaryProbability();
  int FoundBinary(std::uint16_t& probability);
  void EscapeFromBinary(std::uint16_t& probability);
  // Goes to the nearest shorter context with symbols not yet masked; false at the root.
  bool EnterSuffix(std::uint32_t& numMasked);
  // Lists the context's unmasked states and gives their total with the escape's frequency.
  std::uint32_t CollectCandidates(std::uint32_t numMasked, std::uint32_t& total);
  int FoundAfterEscape(std::uint32_t index);
  void EscapeFromCandidates(std::uint32_t count, std::uint32_t total);

  void Restart();
  See* MakeEscapeFrequency(std::uint32_t numMasked, std::uint32_t& escapeFrequency);
  void Rescale();
  void UpdateFirst();
  void UpdateLater();
  void UpdateBinary();
  void UpdateAfterEscape();
  void NextContext();
  void UpdateModel();
  Ref CreateSuccessors(bool skip);

  // Allocator of 12-byte units.
  void InsertNode(Ref node, int index);
  Ref RemoveNode(int index);
  void SplitBlock(Ref block, int oldIndex, int newIndex);
  void GlueFreeBlocks();
  Ref AllocUnitsRare(int index);
  Ref AllocUnits(int index);
  Ref AllocContext();
  Ref ShrinkUnits(Ref block, std::uint32_t oldUnits, std::uint32_t newUnits);

  PageMemory memory_;
  std::uint32_t size_ = 0;      // of the current model's arena
  std::uint32_t capacity_ = 0;  // of the memory held
  bool started_ = false;

  Ref text_ = 0;
  Ref unitsStart_ = 0;
  Ref loUnit_ = 0;
  Ref hiUnit_ = 0;
  Ref arenaEnd_ = 0;
  std::array<Ref, 38> freeList_{};
  std::uint32_t glueCount_ = 0;

  Ref minContext_ = 0;
  Ref maxContext_ = 0;
  Ref foundState_ = 0;
  std::uint32_t orderFall_ = 0;
  std::uint32_t initEscape_ = 0;
  std::uint32_t prevSuccess_ = 0;
  std::uint32_t maxOrder_ = 0;
  std::uint32_t hiBitsFlag_ = 0;
  std::int32_t runLength_ = 0;
  std::int32_t initRunLength_ = 0;
  std::array<std::array<See, 16>, 25> see_{};
  See dummySee_{};
  std::array<std::array<std::uint16_t, 64>, 128> binSumm_{};

  // Symbols excluded while escaping: masked when equal to the current generation.
  std::array<std::uint8_t, 256> mask_{};
  std::uint8_t maskGeneration_ = 0;
  // The unmasked states of the context being escaped from, and its escape estimate.
  std::array<Ref, 256> candidates_{};
  See* escapeSee_ = nullptr;
};

template <class Coder>
int PpmdModel::CodeSymbol(Coder& coder) {
  BeginSymbol();
  if (NumStats(minContext_) != 1) {
    const Ref stats = Stats(minContext_);
    const std::uint32_t numStats = NumStats(minContext_);
    const int chosen =
        coder.Choose(SummFreq(minContext_), numStats,
                     [this, stats](std::uint32_t i) { return At(stats + i * kStateSize); });
    if (chosen < 0) return -1;
    if (static_cast<std::uint32_t>(chosen) < numStats) {
      return FoundInContext(static_cast<std::uint32_t>(chosen));
    }
    EscapeFromContext();
  } else {
    std::uint16_t& probability = BinaryProbability();
    if (coder.Bit(probability, Symbol(OneState(minContext_))) == 0) return FoundBinary(probability);
    EscapeFromBinary(probability);
  }
  for (;;) {
    std::uint32_t numMasked;
    if (!EnterSuffix(numMasked)) return -1;
    std::uint32_t total;
    const std::uint32_t count = CollectCandidates(numMasked, total);
    const int chosen =
        coder.Choose(total, count, [this](std::uint32_t i) { return At(candidates_[i]); });
    if (chosen < 0) return -1;
    if (static_cast<std::uint32_t>(chosen) < count) {
      return FoundAfterEscape(static_cast<std::uint32_t>(chosen));
    }
    EscapeFromCandidates(count, total);
  }
}

}  // namespace unrar::rar4
