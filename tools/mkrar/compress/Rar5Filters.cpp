#include "Rar5Filters.h"

namespace mkrar::compress {

namespace {

std::uint32_t Load32(const std::string& b, std::size_t i) {
  return std::uint32_t{static_cast<std::uint8_t>(b[i])} |
         std::uint32_t{static_cast<std::uint8_t>(b[i + 1])} << 8 |
         std::uint32_t{static_cast<std::uint8_t>(b[i + 2])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(b[i + 3])} << 24;
}

void Store32(std::string& b, std::size_t i, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) b[i + k] = static_cast<char>(v >> (8 * k));
}

// x86 CALL (and JMP) operands: relative addresses become absolute ones within 16 MiB, as the
// decoder's rule maps them back; the partition below is its inverse case by case.
void ForwardE8(std::string& b, std::uint64_t position, bool e9) {
  constexpr std::uint32_t kSize = 0x1000000;
  const std::size_t n = b.size();
  for (std::size_t i = 0; i + 4 < n;) {
    const auto op = static_cast<std::uint8_t>(b[i++]);
    if (op != 0xE8 && !(e9 && op == 0xE9)) continue;
    const auto offset = static_cast<std::uint32_t>((position + i) % kSize);
    const std::uint32_t x = Load32(b, i);
    if (static_cast<std::uint32_t>(x + offset) < kSize) {
      Store32(b, i, x + offset);  // decoded as an address within the range
    } else if (x >= kSize - offset && x < kSize) {
      Store32(b, i, x - kSize);  // decoded as a negative value that the offset wraps
    }                            // the rest the decoder leaves as it is
    i += 4;
  }
}

// ARM BL instructions: the 24-bit word offset becomes absolute.
void ForwardArm(std::string& b, std::uint64_t position) {
  for (std::size_t i = 0; i + 3 < b.size(); i += 4) {
    if (static_cast<std::uint8_t>(b[i + 3]) != 0xEB) continue;
    const std::uint32_t v = Load32(b, i) & 0xFFFFFF;
    const auto target = static_cast<std::uint32_t>(v + (position + i) / 4) & 0xFFFFFF;
    for (int k = 0; k < 3; ++k) b[i + k] = static_cast<char>(target >> (8 * k));
  }
}

// Interleaved channels: each channel's bytes in turn, each as its difference from the one
// before on its channel.
std::string ForwardDelta(std::string_view bytes, unsigned channels) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned c = 0; c < channels; ++c) {
    std::uint8_t previous = 0;
    for (std::size_t j = c; j < bytes.size(); j += channels) {
      const auto byte = static_cast<std::uint8_t>(bytes[j]);
      out.push_back(static_cast<char>(previous - byte));
      previous = byte;
    }
  }
  return out;
}

}  // namespace

std::string FilterForward(const Filter& filter, std::uint64_t position, std::string_view bytes) {
  std::string out(bytes);
  switch (filter.kind) {
    case FilterKind::E8:
    case FilterKind::E8E9:
      ForwardE8(out, position, filter.kind == FilterKind::E8E9);
      break;
    case FilterKind::Arm:
      ForwardArm(out, position);
      break;
    case FilterKind::Delta:
      return ForwardDelta(bytes, filter.channels);
    case FilterKind::None:
      break;
  }
  return out;
}

}  // namespace mkrar::compress
