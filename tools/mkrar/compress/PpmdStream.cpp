#include "PpmdStream.h"

#include <utility>

#include "BitWriter.h"
#include "RarWriter.h"

namespace mkrar::compress {

namespace {

constexpr std::uint8_t kPpmdBlock = 0x80;
constexpr std::uint8_t kNewModel = 0x20;
constexpr std::uint8_t kEscapeGiven = 0x40;
constexpr std::uint8_t kDefaultEscape = 2;
// What follows the escape byte.
constexpr std::uint8_t kNextBlock = 0;
constexpr std::uint8_t kEscapeByte = 1;
constexpr std::uint8_t kEndOfData = 2;

// The model's choices made by the byte to code: its state where the context has it, else the
// escape to a shorter context.
class SymbolEncoder {
 public:
  SymbolEncoder(RangeEncoder& range, std::uint8_t symbol) : range_(range), symbol_(symbol) {}

  template <class At>
  int Choose(std::uint32_t total, std::uint32_t count, At at) {
    std::uint32_t low = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const unrar::rar4::SymbolFrequency state = at(i);
      if (state.symbol == symbol_) {
        range_.Encode(low, state.frequency, total);
        return static_cast<int>(i);
      }
      low += state.frequency;
    }
    range_.Encode(low, total - low, total);
    return static_cast<int>(count);
  }
  int Bit(std::uint32_t zero, std::uint8_t symbol) {
    constexpr std::uint32_t kScale = 1u << 14;
    if (symbol == symbol_) {
      range_.Encode(0, zero, kScale);
      return 0;
    }
    range_.Encode(zero, kScale - zero, kScale);
    return 1;
  }

 private:
  RangeEncoder& range_;
  std::uint8_t symbol_;
};

// What the archiver writes after a PPMd file's ESC, 2: a small LZ block whose table codes only
// byte 0 and the block end (one bit each), holding just the end of the file's data, 256 then
// 0, 1 (the next file opens with a block header). Readers that read on past ESC, 2 to the end
// mark of LZ data, as libunarr does, need it.
std::string EndingLzBlock() {
  BitWriter out;
  out.Put(0, 1);  // an LZ block
  out.Put(0, 1);  // fresh lengths
  // Pre-code lengths: 1 -> 2 bits ("10"), 18 -> 2 ("11"), 19 -> 1 ("0"); 15, 14 is 16 zeros.
  for (const std::uint32_t nibble : {0, 2, 15, 14, 2, 1}) out.Put(nibble, 4);
  // Main lengths: 1 for byte 0 and for 256, zeros around them (19: 11 + 7 bits of zeros,
  // 18: 3 + 3 bits).
  out.Put(0b10, 2);
  out.Put(0, 1);
  out.Put(138 - 11, 7);
  out.Put(0, 1);
  out.Put(117 - 11, 7);
  out.Put(0b10, 2);
  out.Put(0, 1);
  out.Put(138 - 11, 7);
  out.Put(0b11, 2);
  out.Put(9 - 3, 3);
  // 256 (code 1), then 0: the data ends; 1: new tables next.
  out.Put(0b101, 3);
  return out.Take();
}

// The header's order code: orders above 16 go in steps of three.
std::uint8_t OrderCode(unsigned order) {
  if (order >= 2 && order <= 16) return static_cast<std::uint8_t>(order - 1);
  if (order > 16 && order <= 64 && (order - 16) % 3 == 0)
    return static_cast<std::uint8_t>((order - 16) / 3 + 15);
  throw WriteError("PPMd order must be 2 to 16, or 19 to 64 in steps of 3");
}

}  // namespace

PpmdStream::PpmdStream(const PpmdSettings& settings)
    : settings_(settings), orderCode_(OrderCode(settings.order)) {
  if (settings.memoryMb < 1 || settings.memoryMb > 256)
    throw WriteError("PPMd memory must be 1 to 256 MiB");
}

std::string PpmdStream::PackFile(std::string_view data) {
  StartBlock(!model_.Started() || settings_.newModelPerFile);
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (settings_.blockBytes != 0 && i != 0 && i % settings_.blockBytes == 0) {
      Code(settings_.escape);
      Code(kNextBlock);
      out_ += range_.Flush();
      StartBlock(false);
    }
    const auto byte = static_cast<std::uint8_t>(data[i]);
    Code(byte);
    if (byte == settings_.escape) Code(kEscapeByte);
  }
  Code(settings_.escape);
  Code(kEndOfData);
  out_ += range_.Flush();
  out_ += EndingLzBlock();
  return std::exchange(out_, {});
}

void PpmdStream::StartBlock(bool newModel) {
  const bool escapeGiven = settings_.escape != kDefaultEscape;
  out_.push_back(static_cast<char>(kPpmdBlock | (newModel ? kNewModel : 0) |
                                   (escapeGiven ? kEscapeGiven : 0) | orderCode_));
  if (newModel) {
    out_.push_back(static_cast<char>(settings_.memoryMb - 1));
    if (!model_.Start(settings_.memoryMb << 20, static_cast<int>(settings_.order)))
      throw WriteError("no memory for the PPMd model");
  }
  if (escapeGiven) out_.push_back(static_cast<char>(settings_.escape));
}

void PpmdStream::Code(std::uint8_t symbol) {
  SymbolEncoder encoder(range_, symbol);
  if (model_.CodeSymbol(encoder) != symbol) throw WriteError("the PPMd model lost a symbol");
}

}  // namespace mkrar::compress
