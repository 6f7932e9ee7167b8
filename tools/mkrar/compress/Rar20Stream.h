// A RAR 2.0 stream (UNP_VER 20): LZ blocks, or with `audioChannels` > 0 multimedia blocks
// that run every byte through the predictor of that many channels (1–4).
#pragma once

#include <array>
#include <optional>

#include "AudioPredictor.h"
#include "BlockStream.h"
#include "LzParse.h"
#include "MatchFinder.h"

namespace mkrar::compress {

class Rar20Stream : public BlockStream, private LzCoder {
 public:
  explicit Rar20Stream(unsigned audioChannels = 0);

 private:
  enum class Kind { Last, Recent, Short, Long };
  struct Choice {
    Kind kind;
    unsigned recent = 0;  // Kind::Recent: 1 = the most recent distance
  };
  std::optional<Choice> Choose(unsigned length, std::uint32_t distance) const;

  std::vector<unsigned> CodeSizes() const override;
  std::vector<int> SwitchSymbols() const override;
  void AddSwitch(Block& block) const override;
  void WriteTable(BitWriter& out, const std::vector<HuffmanCode>& codes) const override;
  void Encode(std::string_view data) override;

  std::array<std::uint32_t, 4> Recent() const override;
  bool Codable(unsigned length, std::uint32_t distance) const override {
    return Choose(length, distance).has_value();
  }
  void Literal(std::uint8_t byte) override;
  void Copy(unsigned length, std::uint32_t distance) override;

  unsigned audioChannels_;
  std::optional<AudioPredictor> audio_;
  MatchFinder finder_;
  std::array<std::uint32_t, 4> ring_{};  // as the decoder's: written at ringIndex_ mod 4
  unsigned ringIndex_ = 0;
  unsigned lastLength_ = 0;
  std::uint32_t lastDistance_ = 0;
};

}  // namespace mkrar::compress
