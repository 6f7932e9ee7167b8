// A RAR 2.9 stream (UNP_VER 29) of LZ blocks: no filters. (PPMd blocks: PpmdStream.)
#pragma once

#include <array>
#include <optional>

#include "BlockStream.h"
#include "LzParse.h"
#include "MatchFinder.h"

namespace mkrar::compress {

class Rar29Stream : public BlockStream, private LzCoder {
 public:
  Rar29Stream();
  // Bytes another coder packed into the same stream: later matches may reach into them.
  void AddHistory(std::string_view data);

 private:
  enum class Kind { Last, Recent, Short, Long };
  struct Choice {
    Kind kind;
    unsigned recent = 0;  // Kind::Recent: 0 = the most recent distance
  };
  // Empty when the pair has no code. Codable reports exactly this, so a change to the choice also
  // changes which matches are accepted.
  std::optional<Choice> Choose(unsigned length, std::uint32_t distance) const;
  void Push(std::uint32_t distance);

  std::vector<unsigned> CodeSizes() const override;
  std::vector<int> SwitchSymbols() const override;
  void AddSwitch(Block& block) const override;
  void AddFileEnd(Block& block) const override;
  void WriteTable(BitWriter& out, const std::vector<HuffmanCode>& codes) const override;
  void Encode(std::string_view data) override;

  // Returned by value: the caller holds a snapshot that later changes to recent_ don't touch.
  std::array<std::uint32_t, 4> Recent() const override { return recent_; }
  bool Codable(unsigned length, std::uint32_t distance) const override {
    return Choose(length, distance).has_value();
  }
  void Literal(std::uint8_t byte) override;
  void Copy(unsigned length, std::uint32_t distance) override;

  MatchFinder finder_;
  std::array<std::uint32_t, 4> recent_{};  // [0] the most recent, as the decoder's
  unsigned lastLength_ = 0;
  std::uint32_t lastDistance_ = 0;
};

}  // namespace mkrar::compress
