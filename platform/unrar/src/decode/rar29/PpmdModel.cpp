/*
 * An adaptive context model that predicts each byte from the ones before it and learns from the
 * symbols it decodes. Contexts, state tables and raw text share one arena and refer to each other
 * by offset. A symbol found in minContext_ goes through one of the Update methods; an escape masks
 * the symbols ruled out, and EnterSuffix moves to a shorter context. The updates end by choosing
 * the next minContext_, growing the tree in UpdateModel when needed. Start has to succeed before
 * decoding, and running out of arena brings a Restart rather than an error.
 */
#include "decode/rar29/PpmdModel.h"

#include <algorithm>
#include <utility>

namespace unrar::rar4 {

namespace {

constexpr std::uint32_t kUnitSize = 12;
constexpr std::uint32_t kMaxFrequency = 124;
constexpr std::uint32_t kPeriodBits = 7;
constexpr std::uint32_t kBinaryScale = 1 << 14;
constexpr int kIndexCount = 38;
constexpr std::uint32_t kMaxOrder = 64;
// The arena starts past offset 0, which stands for "none".
constexpr std::uint32_t kArenaStart = kUnitSize;

constexpr std::array<std::uint16_t, 8> kInitBinaryEscape{0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                                         0x64A1, 0x5ABC, 0x6632, 0x6051};
constexpr std::array<std::uint8_t, 16> kExpEscape{25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

struct Tables {
  std::array<std::uint8_t, kIndexCount> indexToUnits{};
  std::array<std::uint8_t, 128> unitsToIndex{};
  std::array<std::uint8_t, 256> ns2BinaryIndex{};
  std::array<std::uint8_t, 256> ns2Index{};
  std::array<std::uint8_t, 256> highBitsFlag{};
};

constexpr Tables kTables = [] {
  Tables t;
  std::uint32_t units = 0;
  // Free lists hold blocks of 1 to 4 units, then 6 to 12 by twos, 15 to 24 by threes and 28 to 128
  // by fours.
  for (int i = 0; i < kIndexCount; ++i) {
    units += i < 4 ? 1 : i < 8 ? 2 : i < 12 ? 3 : 4;
    t.indexToUnits[i] = static_cast<std::uint8_t>(units);
  }
  // Rounds up to the smallest size that fits: 5 units map to index 4, whose blocks have 6.
  for (std::uint32_t nu = 1, i = 0; nu <= 128; ++nu) {
    if (t.indexToUnits[i] < nu) ++i;
    t.unitsToIndex[nu - 1] = static_cast<std::uint8_t>(i);
  }
  t.ns2BinaryIndex[0] = 0;
  t.ns2BinaryIndex[1] = 2;
  for (int i = 2; i < 256; ++i) t.ns2BinaryIndex[i] = i <= 10 ? 4 : 6;
  for (int i = 0; i < 3; ++i) t.ns2Index[i] = static_cast<std::uint8_t>(i);
  for (int i = 3, value = 3, left = 1; i < 256; ++i) {
    t.ns2Index[i] = static_cast<std::uint8_t>(value);
    if (--left == 0) left = ++value - 2;
  }
  for (int i = 0x40; i < 256; ++i) t.highBitsFlag[i] = 8;
  return t;
}();

constexpr std::uint32_t IndexToUnits(int index) { return kTables.indexToUnits[index]; }
constexpr int UnitsToIndex(std::uint32_t units) { return kTables.unitsToIndex[units - 1]; }

}  // namespace

bool PpmdModel::Start(std::uint32_t memorySize, int maxOrder) {
  started_ = false;
  // The memory is kept for later models of the same size or smaller: allocating a large arena
  // again for each block of a stream would cost more than decoding a small one.
  // The size is the one the stream declares; only the pages the model reaches are ever touched.
  if (memory_.Data() == nullptr || capacity_ < memorySize) {
    memory_ = PageMemory();
    capacity_ = 0;
    // One unit behind the arena takes the sentinel of GlueFreeBlocks.
    PageMemory fresh(kArenaStart + std::size_t{memorySize} + kUnitSize);
    if (fresh.Data() == nullptr) return false;
    memory_ = std::move(fresh);
    capacity_ = memorySize;
  }
  size_ = memorySize;
  maxOrder_ = static_cast<std::uint32_t>(maxOrder);
  Restart();
  dummySee_ = See{0, kPeriodBits, 64};
  started_ = true;
  return true;
}

void PpmdModel::Restart() {
  // The arena from low to high: raw text growing up towards unitsStart_, tables growing up to
  // loUnit_, a free gap, then contexts growing down from the end to hiUnit_.
  freeList_.fill(0);
  text_ = kArenaStart;
  arenaEnd_ = kArenaStart + size_;
  hiUnit_ = arenaEnd_;
  // About an eighth goes to text: of 1 MiB, 917,448 bytes are for units and 131,128 for text.
  loUnit_ = unitsStart_ = hiUnit_ - size_ / 8 / kUnitSize * 7 * kUnitSize;
  glueCount_ = 0;

  orderFall_ = maxOrder_;
  runLength_ = initRunLength_ = -static_cast<std::int32_t>(std::min(maxOrder_, 12u)) - 1;
  prevSuccess_ = 0;

  hiUnit_ -= kUnitSize;
  minContext_ = maxContext_ = hiUnit_;
  Store32(minContext_ + 8, 0);
  Store16(minContext_, 256);
  Store16(minContext_ + 2, 257);
  Store32(minContext_ + 4, loUnit_);
  foundState_ = loUnit_;
  for (std::uint32_t symbol = 0; symbol < 256; ++symbol) {
    const Ref state = loUnit_ + symbol * kStateSize;
    Symbol(state) = static_cast<std::uint8_t>(symbol);
    Freq(state) = 1;
    SetSuccessor(state, 0);
  }
  loUnit_ += 256 / 2 * kUnitSize;

  for (std::uint32_t i = 0; i < binSumm_.size(); ++i) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      const auto value = static_cast<std::uint16_t>(kBinaryScale - kInitBinaryEscape[k] / (i + 2));
      for (std::uint32_t m = 0; m < 64; m += 8) binSumm_[i][k + m] = value;
    }
  }
  for (std::uint32_t i = 0; i < see_.size(); ++i) {
    see_[i].fill(
        See{static_cast<std::uint16_t>((5 * i + 10) << (kPeriodBits - 4)), kPeriodBits - 4, 4});
  }
}

void PpmdModel::SwapStates(Ref a, Ref b) {
  std::uint8_t buffer[kStateSize];
  std::memcpy(buffer, &memory_.Data()[a], kStateSize);
  std::memmove(&memory_.Data()[a], &memory_.Data()[b], kStateSize);
  std::memcpy(&memory_.Data()[b], buffer, kStateSize);
}

// --- Allocator -------------------------------------------------------------------------------

void PpmdModel::InsertNode(Ref node, int index) {
  // The link overwrites the block's first four bytes, so callers copy out what they need
  // beforehand.
  Store32(node, freeList_[index]);
  freeList_[index] = node;
}

PpmdModel::Ref PpmdModel::RemoveNode(int index) {
  const Ref node = freeList_[index];
  freeList_[index] = Load32(node);
  return node;
}

// Keeps the front of the block and frees the rest, in two pieces when no list has that size.
// Cutting 15 units to 10 leaves 5, which become blocks of 4 and 1. The second piece is 1 to 3
// units, where the list index is the units less one.
void PpmdModel::SplitBlock(Ref block, int oldIndex, int newIndex) {
  const std::uint32_t units = IndexToUnits(oldIndex) - IndexToUnits(newIndex);
  const Ref rest = block + IndexToUnits(newIndex) * kUnitSize;
  int index = UnitsToIndex(units);
  if (IndexToUnits(index) != units) {
    const std::uint32_t kept = IndexToUnits(--index);
    InsertNode(rest + kept * kUnitSize, static_cast<int>(units - kept - 1));
  }
  InsertNode(rest, index);
}

// Drains the free lists into one ring around a sentinel, merges neighbouring blocks, then deals
// the results back out to the lists.
void PpmdModel::GlueFreeBlocks() {
  // Free-block node while gluing: Stamp (16 bits), NU (16), Next (32), Prev (32).
  const auto stamp = [this](Ref n) { return Load16(n); };
  const auto units = [this](Ref n) { return static_cast<std::uint32_t>(Load16(n + 2)); };
  const auto next = [this](Ref n) { return Load32(n + 4); };
  const auto prev = [this](Ref n) { return Load32(n + 8); };

  // Keeps this walk over the free blocks from running again until 255 searches in AllocUnitsRare
  // have found no larger block, or a Restart clears the count.
  glueCount_ = 255;
  const Ref head = arenaEnd_;
  Ref n = head;
  for (int i = 0; i < kIndexCount; ++i) {
    Ref block = freeList_[i];
    freeList_[i] = 0;
    while (block != 0) {
      const Ref following = Load32(block);
      Store32(block + 4, n);
      Store32(n + 8, block);
      n = block;
      Store16(block, 0);
      Store16(block + 2, IndexToUnits(i));
      block = following;
    }
  }
  Store16(head, 1);
  Store32(head + 4, n);
  Store32(n + 8, head);
  // The gap between loUnit_ and hiUnit_ is in no list; a nonzero stamp keeps a block that ends
  // there from merging into it.
  if (loUnit_ != hiUnit_) Store16(loUnit_, 1);

  for (n = next(head); n != head; n = next(n)) {
    std::uint32_t nu = units(n);
    for (;;) {
      const Ref m = n + nu * kUnitSize;
      nu += units(m);
      // Blocks in use never have stamp 0: a context starts with its symbol count, a table with a
      // symbol and a nonzero frequency. The size limit is that of the 16-bit NU field.
      if (stamp(m) != 0 || nu >= 0x10000) break;
      Store32(prev(m) + 4, next(m));
      Store32(next(m) + 8, prev(m));
      Store16(n + 2, nu);
    }
  }

  for (n = next(head); n != head;) {
    // n moves on below while long runs are cut, so the link is read first. A run of 300 units
    // becomes 128, 128 and 44.
    const Ref following = next(n);
    std::uint32_t nu = units(n);
    for (; nu > 128; nu -= 128, n += 128 * kUnitSize) InsertNode(n, kIndexCount - 1);
    int index = UnitsToIndex(nu);
    if (IndexToUnits(index) != nu) {
      const std::uint32_t kept = IndexToUnits(--index);
      InsertNode(n + kept * kUnitSize, static_cast<int>(nu - kept - 1));
    }
    InsertNode(n, index);
    n = following;
  }
}

// Called with the wanted list empty. Glues when that is due, then cuts a larger block, and last
// takes units from the top of the text area; returns 0 when text_ stands in the way.
PpmdModel::Ref PpmdModel::AllocUnitsRare(int index) {
  if (glueCount_ == 0) {
    GlueFreeBlocks();
    if (freeList_[index] != 0) return RemoveNode(index);
  }
  int larger = index;
  do {
    if (++larger == kIndexCount) {
      const std::uint32_t bytes = IndexToUnits(index) * kUnitSize;
      --glueCount_;
      if (unitsStart_ - text_ > bytes) {
        unitsStart_ -= bytes;
        return unitsStart_;
      }
      return 0;
    }
  } while (freeList_[larger] == 0);
  const Ref block = RemoveNode(larger);
  SplitBlock(block, larger, index);
  return block;
}

PpmdModel::Ref PpmdModel::AllocUnits(int index) {
  if (freeList_[index] != 0) return RemoveNode(index);
  const std::uint32_t bytes = IndexToUnits(index) * kUnitSize;
  if (hiUnit_ - loUnit_ >= bytes) {
    const Ref block = loUnit_;
    loUnit_ += bytes;
    return block;
  }
  return AllocUnitsRare(index);
}

// Contexts come down from hiUnit_ while tables go up from loUnit_. Both move by whole units, so
// they meet exactly and a test for inequality is enough.
PpmdModel::Ref PpmdModel::AllocContext() {
  if (hiUnit_ != loUnit_) return hiUnit_ -= kUnitSize;
  if (freeList_[0] != 0) return RemoveNode(0);
  return AllocUnitsRare(0);
}

PpmdModel::Ref PpmdModel::ShrinkUnits(Ref block, std::uint32_t oldUnits, std::uint32_t newUnits) {
  const int oldIndex = UnitsToIndex(oldUnits);
  const int newIndex = UnitsToIndex(newUnits);
  if (oldIndex == newIndex) return block;
  // Moving to a free block of the right size gives the old one back whole instead of splitting it.
  // The caller has to store the returned offset.
  if (freeList_[newIndex] != 0) {
    const Ref moved = RemoveNode(newIndex);
    std::memmove(&memory_.Data()[moved], &memory_.Data()[block], newUnits * kUnitSize);
    InsertNode(block, oldIndex);
    return moved;
  }
  SplitBlock(block, oldIndex, newIndex);
  return block;
}

// --- Model updates ---------------------------------------------------------------------------

void PpmdModel::Rescale() {
  const Ref stats = Stats(minContext_);
  for (Ref s = foundState_; s != stats; s -= kStateSize) SwapStates(s, s - kStateSize);

  const std::uint32_t oldNumStats = NumStats(minContext_);
  std::int32_t escapeFrequency = static_cast<std::int32_t>(SummFreq(minContext_)) - Freq(stats);
  // At full order, halving turns 1 into 0 and the symbol is dropped below. Shorter contexts round
  // up and lose none, since longer contexts rely on their suffix having all their symbols.
  const std::uint32_t adder = orderFall_ != 0 ? 1 : 0;
  Freq(stats) = static_cast<std::uint8_t>((Freq(stats) + 4 + adder) >> 1);
  std::uint32_t sumFrequency = Freq(stats);

  for (std::uint32_t i = 1; i < oldNumStats; ++i) {
    const Ref s = stats + i * kStateSize;
    escapeFrequency -= Freq(s);
    Freq(s) = static_cast<std::uint8_t>((Freq(s) + adder) >> 1);
    sumFrequency += Freq(s);
    if (Freq(s) > Freq(s - kStateSize)) {
      std::uint8_t moving[kStateSize];
      std::memcpy(moving, &memory_.Data()[s], kStateSize);
      Ref to = s;
      do {
        std::memcpy(&memory_.Data()[to], &memory_.Data()[to - kStateSize], kStateSize);
        to -= kStateSize;
      } while (to != stats && moving[1] > Freq(to - kStateSize));
      std::memcpy(&memory_.Data()[to], moving, kStateSize);
    }
  }

  Ref last = stats + (oldNumStats - 1) * kStateSize;
  // The table is sorted by falling frequency, so the states that reached 0 are all at its end;
  // each adds 1 to the escape.
  if (Freq(last) == 0) {
    std::uint32_t zeros = 0;
    do {
      ++zeros;
      last -= kStateSize;
    } while (Freq(last) == 0);
    escapeFrequency += static_cast<std::int32_t>(zeros);
    const std::uint32_t numStats = oldNumStats - zeros;
    Store16(minContext_, numStats);
    if (numStats == 1) {
      std::uint8_t state[kStateSize];
      std::memcpy(state, &memory_.Data()[stats], kStateSize);
      // The symbol's frequency shrinks along with the escape count: 66 with an escape of 5 goes to
      // 33 and 2, then 17 and 1.
      do {
        state[1] = static_cast<std::uint8_t>(state[1] - (state[1] >> 1));
        escapeFrequency >>= 1;
      } while (escapeFrequency > 1);
      InsertNode(stats, UnitsToIndex((oldNumStats + 1) >> 1));
      foundState_ = OneState(minContext_);
      std::memcpy(&memory_.Data()[foundState_], state, kStateSize);
      return;
    }
    const std::uint32_t oldUnits = (oldNumStats + 1) >> 1;
    const std::uint32_t newUnits = (numStats + 1) >> 1;
    if (oldUnits != newUnits) Store32(minContext_ + 4, ShrinkUnits(stats, oldUnits, newUnits));
  }
  Store16(minContext_ + 2, sumFrequency + static_cast<std::uint32_t>(escapeFrequency) -
                               static_cast<std::uint32_t>(escapeFrequency >> 1));
  foundState_ = Stats(minContext_);
}

// A successor above text_ is a context; at or below it is a position in the raw text, or 0 for
// none. Only a context reached at full order can be taken without UpdateModel.
void PpmdModel::NextContext() {
  const Ref context = Successor(foundState_);
  if (orderFall_ == 0 && context > text_) {
    minContext_ = maxContext_ = context;
  } else {
    UpdateModel();
  }
}

void PpmdModel::UpdateFirst() {
  const Ref s = foundState_;
  prevSuccess_ = 2u * Freq(s) > SummFreq(minContext_) ? 1 : 0;
  runLength_ += static_cast<std::int32_t>(prevSuccess_);
  Store16(minContext_ + 2, SummFreq(minContext_) + 4);
  Freq(s) = static_cast<std::uint8_t>(Freq(s) + 4);
  if (Freq(s) > kMaxFrequency) Rescale();
  NextContext();
}

void PpmdModel::UpdateLater() {
  Ref s = foundState_;
  Freq(s) = static_cast<std::uint8_t>(Freq(s) + 4);
  Store16(minContext_ + 2, SummFreq(minContext_) + 4);
  // The state moves up at most one place. Other states in the table stay at kMaxFrequency or less,
  // so a frequency above it has also passed its predecessor, and the Rescale test can stay inside.
  if (Freq(s) > Freq(s - kStateSize)) {
    SwapStates(s, s - kStateSize);
    foundState_ = s -= kStateSize;
    if (Freq(s) > kMaxFrequency) Rescale();
  }
  NextContext();
}

void PpmdModel::UpdateBinary() {
  // The cap keeps the row Freq - 1 in binSumm_ at 127 or less.
  if (Freq(foundState_) < 128) ++Freq(foundState_);
  prevSuccess_ = 1;
  ++runLength_;
  NextContext();
}

void PpmdModel::UpdateAfterEscape() {
  Store16(minContext_ + 2, SummFreq(minContext_) + 4);
  Freq(foundState_) = static_cast<std::uint8_t>(Freq(foundState_) + 4);
  if (Freq(foundState_) > kMaxFrequency) Rescale();
  runLength_ = initRunLength_;
  UpdateModel();
}

// Gives real contexts to the states along the suffix chain that still point at raw text and
// returns the longest, an existing one if there is nothing to create, or 0 when memory runs out.
// With skip, foundState_ is left out because UpdateModel links it itself.
PpmdModel::Ref PpmdModel::CreateSuccessors(bool skip) {
  Ref context = minContext_;
  const Ref upBranch = Successor(foundState_);
  const std::uint8_t symbol = Symbol(foundState_);
  std::array<Ref, kMaxOrder + 1> states;
  std::size_t count = 0;
  if (!skip) states[count++] = foundState_;

  while (Suffix(context) != 0) {
    context = Suffix(context);
    Ref s;
    if (NumStats(context) != 1) {
      s = Stats(context);
      while (Symbol(s) != symbol) s += kStateSize;
    } else {
      s = OneState(context);
    }
    if (Successor(s) != upBranch) {
      context = Successor(s);
      if (count == 0) return context;
      break;
    }
    if (count == states.size()) return 0;
    states[count++] = s;
  }

  const std::uint8_t upSymbol = Byte(upBranch);
  const Ref upSuccessor = upBranch + 1;
  std::uint32_t upFrequency;
  if (NumStats(context) == 1) {
    upFrequency = Freq(OneState(context));
  } else {
    Ref s = Stats(context);
    while (Symbol(s) != upSymbol) s += kStateSize;
    // Estimates from the base context: with frequency 11, sum 18 and 4 symbols, cf is 10 and s0 is
    // 4, so (20 + 12 - 1) / 8 = 3 and the new frequency is 4.
    const std::uint32_t cf = Freq(s) - 1u;
    const std::uint32_t s0 = SummFreq(context) - NumStats(context) - cf;
    upFrequency =
        1 + (2 * cf <= s0 ? (5 * cf > s0 ? 1 : 0) : (2 * cf + 3 * s0 - 1) / std::max(2 * s0, 1u));
  }

  // States were gathered from long to short, so taking them from the end makes each new context
  // the suffix of the next.
  do {
    const Ref created = AllocContext();
    if (created == 0) return 0;
    Store16(created, 1);
    const Ref one = OneState(created);
    Symbol(one) = upSymbol;
    Freq(one) = static_cast<std::uint8_t>(upFrequency);
    SetSuccessor(one, upSuccessor);
    Store32(created + 8, context);
    SetSuccessor(states[--count], created);
    context = created;
  } while (count != 0);
  return context;
}

// Adds the symbol to the contexts that lacked it, from maxContext_ down to but not including
// minContext_, and picks the context for the next symbol. A failed allocation ends in Restart,
// which drops half-made changes along with the rest of the model.
void PpmdModel::UpdateModel() {
  const std::uint8_t symbol = Symbol(foundState_);
  const std::uint32_t frequency = Freq(foundState_);
  Ref successor = Successor(foundState_);

  if (frequency < kMaxFrequency / 4 && Suffix(minContext_) != 0) {
    const Ref context = Suffix(minContext_);
    if (NumStats(context) == 1) {
      const Ref s = OneState(context);
      if (Freq(s) < 32) ++Freq(s);
    } else {
      Ref s = Stats(context);
      if (Symbol(s) != symbol) {
        do s += kStateSize;
        while (Symbol(s) != symbol);
        if (Freq(s) >= Freq(s - kStateSize)) {
          SwapStates(s, s - kStateSize);
          s -= kStateSize;
        }
      }
      if (Freq(s) < kMaxFrequency - 9) {
        Freq(s) = static_cast<std::uint8_t>(Freq(s) + 2);
        Store16(context + 2, SummFreq(context) + 2);
      }
    }
  }

  if (orderFall_ == 0) {
    minContext_ = maxContext_ = CreateSuccessors(true);
    if (minContext_ == 0) {
      Restart();
      return;
    }
    SetSuccessor(foundState_, minContext_);
    return;
  }

  Byte(text_++) = symbol;
  Ref textSuccessor = text_;
  if (text_ >= unitsStart_) {
    Restart();
    return;
  }

  if (successor != 0) {
    if (successor <= textSuccessor) {
      successor = CreateSuccessors(false);
      if (successor == 0) {
        Restart();
        return;
      }
    }
    // On reaching full order the longer contexts can link straight to the successor context, so
    // the text byte just stored for them is taken back.
    if (--orderFall_ == 0) {
      textSuccessor = successor;
      if (maxContext_ != minContext_) --text_;
    }
  } else {
    SetSuccessor(foundState_, textSuccessor);
    successor = minContext_;
  }

  const std::uint32_t ns = NumStats(minContext_);
  const std::uint32_t s0 = SummFreq(minContext_) - ns - (frequency - 1);

  for (Ref context = maxContext_; context != minContext_; context = Suffix(context)) {
    const std::uint32_t ns1 = NumStats(context);
    if (ns1 != 1) {
      // Two states fill a unit, so only an even count can be full. Going from 8 to 9 symbols moves
      // from a 4-unit block to one of 6; going from 10 to 11 stays, as 6 units hold 12.
      if ((ns1 & 1) == 0) {
        const std::uint32_t oldUnits = ns1 >> 1;
        const int index = UnitsToIndex(oldUnits);
        if (index != UnitsToIndex(oldUnits + 1)) {
          const Ref grown = AllocUnits(index + 1);
          if (grown == 0) {
            Restart();
            return;
          }
          std::memmove(&memory_.Data()[grown], &memory_.Data()[Stats(context)],
                       oldUnits * kUnitSize);
          InsertNode(Stats(context), index);
          Store32(context + 4, grown);
        }
      }
      std::uint32_t summ = SummFreq(context);
      summ += (2 * ns1 < ns ? 1 : 0) + 2 * ((4 * ns1 <= ns && summ <= 8 * ns1) ? 1 : 0);
      Store16(context + 2, summ);
    } else {
      const Ref s = AllocUnits(0);
      if (s == 0) {
        Restart();
        return;
      }
      // The single state sits inside the context, over the bytes that take the sum and table
      // offset below, so it is copied out first.
      std::memcpy(&memory_.Data()[s], &memory_.Data()[OneState(context)], kStateSize);
      Store32(context + 4, s);
      Freq(s) = static_cast<std::uint8_t>(Freq(s) < kMaxFrequency / 4 - 1 ? Freq(s) * 2
                                                                          : kMaxFrequency - 4);
      Store16(context + 2, Freq(s) + initEscape_ + (ns > 3 ? 1 : 0));
    }

    // The new symbol's frequency follows its weight in minContext_: with frequency 3, s0 20 and a
    // sum of 10, cf is 96 and sf 30, so it gets 2 and the sum grows by 3.
    std::uint32_t cf = 2 * frequency * (SummFreq(context) + 6);
    const std::uint32_t sf = s0 + SummFreq(context);
    if (cf < 6 * sf) {
      cf = 1 + (cf > sf ? 1 : 0) + (cf >= 4 * sf ? 1 : 0);
      Store16(context + 2, SummFreq(context) + 3);
    } else {
      cf = 4 + (cf >= 9 * sf ? 1 : 0) + (cf >= 12 * sf ? 1 : 0) + (cf >= 15 * sf ? 1 : 0);
      Store16(context + 2, SummFreq(context) + cf);
    }
    const Ref added = Stats(context) + ns1 * kStateSize;
    Symbol(added) = symbol;
    Freq(added) = static_cast<std::uint8_t>(cf);
    SetSuccessor(added, textSuccessor);
    Store16(context, ns1 + 1);
  }
  maxContext_ = minContext_ = successor;
}

// --- Decoding --------------------------------------------------------------------------------

PpmdModel::See* PpmdModel::MakeEscapeFrequency(std::uint32_t numMasked,
                                               std::uint32_t& escapeFrequency) {
  const std::uint32_t numStats = NumStats(minContext_);
  if (numStats == 256) {
    escapeFrequency = 1;
    return &dummySee_;
  }
  const std::uint32_t nonMasked = numStats - numMasked;
  const std::uint32_t suffixGap = NumStats(Suffix(minContext_)) - numStats;
  See* see =
      &see_[kTables.ns2Index[nonMasked - 1]][(nonMasked < suffixGap ? 1 : 0) +
                                             2 * (SummFreq(minContext_) < 11 * numStats ? 1 : 0) +
                                             4 * (numMasked > nonMasked ? 1 : 0) + hiBitsFlag_];
  // Taking the mean out of summ lets it decay; EscapeFromCandidates adds total on an escape. A
  // mean of 0 is raised to 1 so that the escape keeps a range to be coded in.
  const std::uint32_t r = see->summ >> see->shift;
  see->summ = static_cast<std::uint16_t>(see->summ - r);
  escapeFrequency = r + (r == 0 ? 1 : 0);
  return see;
}

void PpmdModel::BeginSymbol() {
  // Bumping the generation unmasks every symbol at once. On wrapping to 0 mask_ has to be cleared,
  // or old marks would match again.
  if (++maskGeneration_ == 0) {
    mask_.fill(0);
    maskGeneration_ = 1;
  }
}

int PpmdModel::FoundInContext(std::uint32_t index) {
  foundState_ = Stats(minContext_) + index * kStateSize;
  const int symbol = Symbol(foundState_);
  if (index == 0) {
    UpdateFirst();
  } else {
    prevSuccess_ = 0;
    UpdateLater();
  }
  return symbol;
}

void PpmdModel::EscapeFromContext() {
  prevSuccess_ = 0;
  hiBitsFlag_ = kTables.highBitsFlag[Symbol(foundState_)];
  const Ref stats = Stats(minContext_);
  for (std::uint32_t i = 0; i < NumStats(minContext_); ++i) {
    mask_[Symbol(stats + i * kStateSize)] = maskGeneration_;
  }
}

std::uint16_t& PpmdModel::BinaryProbability() {
  const Ref s = OneState(minContext_);
  hiBitsFlag_ = kTables.highBitsFlag[Symbol(foundState_)];
  // The column packs six bits: prevSuccess_, two for the suffix's size class, the high flag of the
  // previous symbol, that of this one and, for a negative runLength_, 0x20.
  return binSumm_[Freq(s) - 1u][prevSuccess_ +
                                kTables.ns2BinaryIndex[NumStats(Suffix(minContext_)) - 1] +
                                hiBitsFlag_ + 2u * kTables.highBitsFlag[Symbol(s)] +
                                static_cast<std::uint32_t>((runLength_ >> 26) & 0x20)];
}

int PpmdModel::FoundBinary(std::uint16_t& probability) {
  // Moves the probability about a 128th of the way: 8192 has mean 64 and rises to 8256; an escape
  // would lower it to 8128.
  const std::uint32_t mean = (probability + (1u << (kPeriodBits - 2))) >> kPeriodBits;
  probability = static_cast<std::uint16_t>(probability + (1u << kPeriodBits) - mean);
  foundState_ = OneState(minContext_);
  const int symbol = Symbol(foundState_);
  UpdateBinary();
  return symbol;
}

void PpmdModel::EscapeFromBinary(std::uint16_t& probability) {
  const std::uint32_t mean = (probability + (1u << (kPeriodBits - 2))) >> kPeriodBits;
  probability = static_cast<std::uint16_t>(probability - mean);
  // UpdateModel adds this to the sum of a context that grows from one symbol to two.
  initEscape_ = kExpEscape[probability >> 10];
  mask_[Symbol(OneState(minContext_))] = maskGeneration_;
  prevSuccess_ = 0;
}

bool PpmdModel::EnterSuffix(std::uint32_t& numMasked) {
  numMasked = NumStats(minContext_);
  // A suffix context has every symbol of the longer one, so an equal count offers nothing new and
  // is passed over. The result is false when no suffix is left.
  do {
    ++orderFall_;
    const Ref suffix = Suffix(minContext_);
    if (suffix == 0) return false;
    minContext_ = suffix;
  } while (NumStats(minContext_) == numMasked);
  return true;
}

std::uint32_t PpmdModel::CollectCandidates(std::uint32_t numMasked, std::uint32_t& total) {
  std::uint32_t hi = 0;
  std::uint32_t count = 0;
  const Ref stats = Stats(minContext_);
  const std::uint32_t numStats = NumStats(minContext_);
  for (std::uint32_t i = 0; i < numStats; ++i) {
    const Ref s = stats + i * kStateSize;
    if (mask_[Symbol(s)] != maskGeneration_) {
      candidates_[count++] = s;
      hi += Freq(s);
    }
  }
  std::uint32_t escapeFrequency;
  escapeSee_ = MakeEscapeFrequency(numMasked, escapeFrequency);
  total = hi + escapeFrequency;
  return count;
}

int PpmdModel::FoundAfterEscape(std::uint32_t index) {
  See* see = escapeSee_;
  // Doubling summ together with the shift keeps the mean but makes it adapt more slowly. Leaving
  // shift 3 sets the next wait to 24 hits, and the steps stop at kPeriodBits.
  if (see->shift < kPeriodBits && --see->count == 0) {
    see->summ = static_cast<std::uint16_t>(see->summ * 2);
    see->count = static_cast<std::uint8_t>(3 << see->shift++);
  }
  foundState_ = candidates_[index];
  const int symbol = Symbol(foundState_);
  UpdateAfterEscape();
  return symbol;
}

void PpmdModel::EscapeFromCandidates(std::uint32_t count, std::uint32_t total) {
  escapeSee_->summ = static_cast<std::uint16_t>(escapeSee_->summ + total);
  // Masking these too keeps them out of the candidates of the next shorter context.
  for (std::uint32_t i = 0; i < count; ++i) mask_[Symbol(candidates_[i])] = maskGeneration_;
}

int PpmdModel::DecodeSymbol(RangeDecoder& range) { return CodeSymbol(range); }

}  // namespace unrar::rar4
