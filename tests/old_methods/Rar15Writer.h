// Writes RAR 1.5 bit streams symbol by symbol with the format's fixed codes. The adaptive
// tables are not modelled: a test picks the symbols that give the bytes it wants, by the
// tables' known starting contents.
#pragma once

#include <map>
#include <string>

#include "BitWriter.h"
#include "CanonicalCode.h"

namespace old_methods_test {

class Rar15Writer {
 public:
  Rar15Writer()
      : l1_(RunLengths(
            {{2, 2}, {1, 3}, {2, 4}, {2, 5}, {4, 6}, {5, 7}, {4, 8}, {4, 9}, {8, 10}, {224, 12}})),
        l2_(RunLengths(
            {{5, 3}, {2, 4}, {2, 5}, {4, 6}, {5, 7}, {4, 8}, {4, 9}, {8, 10}, {2, 11}, {220, 12}})),
        h1_(RunLengths({{4, 5}, {40, 6}, {16, 7}, {16, 8}, {4, 9}, {47, 11}, {130, 12}})),
        h2_(RunLengths({{2, 5}, {5, 6}, {46, 7}, {64, 8}, {116, 9}, {24, 10}})) {}

  void L1(int symbol) { l1_.Put(bits_, symbol); }
  void L2(int symbol) { l2_.Put(bits_, symbol); }
  void H1(int symbol) { h1_.Put(bits_, symbol); }
  void H2(int symbol) { h2_.Put(bits_, symbol); }
  // A short-match selector as its bit string.
  void Selector(const std::string& code) {
    for (const char bit : code) bits_.Put(bit == '1' ? 1 : 0, 1);
  }
  void Bits(std::uint32_t value, int count) { bits_.Put(value, count); }
  const std::vector<std::uint8_t>& Bytes() const { return bits_.Bytes(); }

 private:
  rar4_test::BitWriter bits_;
  CanonicalCode l1_, l2_, h1_, h2_;
};

}  // namespace old_methods_test
