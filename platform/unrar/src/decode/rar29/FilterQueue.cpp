#include "decode/rar29/FilterQueue.h"

#include <optional>

#include "Crc32.h"

namespace unrar::rar4 {

namespace {

// Bounds that keep a damaged stream from piling up state; real archives stay far below.
constexpr std::size_t kMaxPrograms = 1024;
constexpr std::size_t kMaxPending = 8192;
constexpr std::uint32_t kMaxCodeSize = 0x10000;
constexpr std::uint32_t kMaxGlobalData = 0x2000 - 0x40;
// The VM's work memory holds the block and, for the filters that do not work in place,
// their output behind it.
constexpr std::uint32_t kMaxInPlaceBlock = 0x3C000;
constexpr std::uint32_t kMaxCopiedBlock = 0x1E000;

// MSB-first reader over a record body; a read past its end makes the record invalid.
class BodyReader {
 public:
  explicit BodyReader(std::span<const std::uint8_t> body) : body_(body) {}

  bool Failed() const { return failed_; }

  std::uint32_t Bits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (bit_ >= body_.size() * 8) {
        failed_ = true;
        return 0;
      }
      value = (value << 1) | ((body_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
      ++bit_;
    }
    return value;
  }

  // The VM's variable-length number.
  std::uint32_t Number() {
    switch (Bits(2)) {
      case 0:
        return Bits(4);
      case 1: {
        const std::uint32_t value = Bits(8);
        if (value >= 16) return value;
        return 0xFFFFFF00u | (value << 4) | Bits(4);
      }
      case 2:
        return Bits(16);
      default:
        return Bits(32);
    }
  }

 private:
  std::span<const std::uint8_t> body_;
  std::size_t bit_ = 0;
  bool failed_ = false;
};

struct Fingerprint {
  std::uint32_t size;
  std::uint32_t crc;
  FilterKind kind;
};
constexpr std::array<Fingerprint, 5> kStandardPrograms{{
    {53, 0xAD576887, FilterKind::E8},
    {57, 0x3CD7E57E, FilterKind::E8E9},
    {29, 0x0E06077D, FilterKind::Delta},
    {149, 0x1C2C5DC8, FilterKind::Rgb},
    {216, 0xBC85E701, FilterKind::Audio},
}};

std::optional<FilterKind> Identify(std::span<const std::uint8_t> code) {
  const std::uint32_t crc = Crc32(code.data(), code.size());
  for (const Fingerprint& program : kStandardPrograms) {
    if (program.size == code.size() && program.crc == crc) return program.kind;
  }
  return std::nullopt;
}

bool ParametersValid(const PendingFilter& filter) {
  const std::uint32_t n = filter.length;
  switch (filter.kind) {
    case FilterKind::E8:
    case FilterKind::E8E9:
      return n <= kMaxInPlaceBlock;
    case FilterKind::Delta:
    case FilterKind::Audio:
      return n <= kMaxCopiedBlock && filter.registers[0] >= 1 && filter.registers[0] <= 128;
    case FilterKind::Rgb:
      return n <= kMaxCopiedBlock && n >= 3 && filter.registers[0] >= 3 &&
             filter.registers[0] <= n && filter.registers[1] <= 2;
  }
  return false;
}

}  // namespace

void FilterQueue::Reset() {
  programs_.clear();
  lastProgram_ = 0;
  pending_.clear();
}

DecodeResult FilterQueue::Define(std::span<const std::uint8_t> record, std::uint64_t position) {
  const std::uint8_t flags = record[0];
  BodyReader body(record.subspan(1));

  std::size_t number = lastProgram_;
  if (flags & 0x80) {
    const std::uint32_t value = body.Number();
    if (value == 0) {
      Reset();
      number = 0;
    } else {
      number = value - 1;
    }
  }
  if (body.Failed() || number > programs_.size()) return DecodeResult::BadData;
  lastProgram_ = number;
  const bool isNew = number == programs_.size();

  PendingFilter filter{};
  filter.start = position + body.Number();
  if (flags & 0x40) filter.start += 258;
  filter.length = (flags & 0x20) ? body.Number() : isNew ? 0 : programs_[number].lastLength;
  // Of the VM's initial registers only R[4], the block size, matters to the standard filters.
  filter.registers[4] = filter.length;
  if (flags & 0x10) {
    const std::uint32_t mask = body.Bits(7);
    for (std::size_t i = 0; i < filter.registers.size(); ++i) {
      if (mask & (1u << i)) filter.registers[i] = body.Number();
    }
  }
  // The standard filters take their size from R[4]; a block of another size is not theirs.
  if (body.Failed() || filter.registers[4] != filter.length) return DecodeResult::BadData;

  if (isNew) {
    if (programs_.size() == kMaxPrograms) return DecodeResult::BadData;
    const std::uint32_t codeSize = body.Number();
    if (body.Failed() || codeSize == 0 || codeSize > kMaxCodeSize) return DecodeResult::BadData;
    std::vector<std::uint8_t> code(codeSize);
    std::uint8_t check = 0;
    for (std::uint8_t& byte : code) {
      byte = static_cast<std::uint8_t>(body.Bits(8));
      check ^= byte;
    }
    // The first byte is the XOR of the others, so all of them XOR to zero.
    if (body.Failed() || check != 0) return DecodeResult::BadData;
    const std::optional<FilterKind> kind = Identify(code);
    if (!kind) return DecodeResult::Unsupported;
    programs_.push_back(Program{*kind});
  }
  Program& program = programs_[number];
  program.lastLength = filter.length;
  filter.kind = program.kind;

  if (flags & 0x08) {
    const std::uint32_t size = body.Number();
    if (body.Failed() || size > kMaxGlobalData) return DecodeResult::BadData;
    for (std::uint32_t i = 0; i < size; ++i) body.Bits(8);
    if (body.Failed()) return DecodeResult::BadData;
  }

  if (!ParametersValid(filter) || pending_.size() == kMaxPending) return DecodeResult::BadData;
  pending_.push_back(filter);
  return DecodeResult::Ok;
}

}  // namespace unrar::rar4
