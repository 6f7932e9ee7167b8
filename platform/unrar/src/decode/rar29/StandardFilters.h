// Native versions of the RAR VM's standard filter programs, which undo the transforms the
// archiver applied to x86 code, interleaved tables, 24-bit images and audio before packing.
#pragma once

#include <cstdint>
#include <span>

namespace unrar::rar4 {

enum class FilterKind { E8, E8E9, Delta, Rgb, Audio };

// In place: turns the absolute call (and, with `withE9`, jump) targets back into relative
// ones. `filePosition` is the block's offset in the file; the position an address is taken
// against wraps at `positionModulus`, a power of two (RAR 2.9 counts 32 bits, RAR 5 24).
void UndoE8(std::span<std::uint8_t> block, std::uint64_t filePosition, bool withE9,
            std::uint64_t positionModulus = std::uint64_t{1} << 32);

// `out` has the size of `in` in the three below.
void UndoDelta(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t channels);
void UndoRgb(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, std::uint32_t width,
             std::uint32_t redPosition);
void UndoAudio(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
               std::uint32_t channels);

}  // namespace unrar::rar4
