// Deterministic inputs for the compressor's tests and the benchmark, made from a seed rather
// than stored: the same size and seed give the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace mkrar::synthetic {

// A mix of text-like and binary stretches: words and lines, random bytes, runs, counting
// records, and copies of earlier stretches from near and far back (up to a few MiB), so a
// compressor meets every kind of match and literal.
std::string MixedData(std::size_t size, std::uint64_t seed);

// Words, spaces and lines only.
std::string Text(std::size_t size, std::uint64_t seed);

// Uniformly random bytes.
std::string RandomBytes(std::size_t size, std::uint64_t seed);

// A 16-bit little-endian PCM waveform of `frames` frames on `channels` interleaved channels
// (a few sines of differing pitch per channel, and a little noise).
std::string Waveform16(std::size_t frames, unsigned channels, std::uint64_t seed);

// The same as 8-bit unsigned PCM.
std::string Waveform8(std::size_t frames, unsigned channels, std::uint64_t seed);

}  // namespace mkrar::synthetic
