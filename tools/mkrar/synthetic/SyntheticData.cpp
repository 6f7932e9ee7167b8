/*
 * Builds test buffers by appending stretches of different character to one string. MixedData draws
 * a length and a kind for each stretch and hands the string to an Append helper, which adds
 * exactly the requested number of bytes. One Random is passed by reference through all of them, so
 * the number and order of draws are part of the result: an extra draw changes everything generated
 * after it. The waveforms take a separate path and use the generator just for noise.
 */
#include "SyntheticData.h"

#include <array>
#include <cmath>
#include <random>

namespace mkrar::synthetic {

namespace {

// The raw engine only: its sequence is fixed by the standard, unlike the distributions'.
class Random {
 public:
  explicit Random(std::uint64_t seed) : engine_(seed) {}
  // The bound must not be zero, since it is the divisor.
  std::uint64_t Below(std::uint64_t bound) { return engine_() % bound; }
  std::uint8_t Byte() { return static_cast<std::uint8_t>(engine_() >> 56); }

 private:
  std::mt19937_64 engine_;
};

// The order matters: AppendText favours the first eight words.
constexpr std::array<const char*, 32> kWords = {
    "the",      "archive", "volume", "window", "install", "release", "music",  "header",
    "block",    "table",   "code",   "length", "offset",  "file",    "folder", "target",
    "of",       "and",     "to",     "in",     "a",       "is",      "data",   "stream",
    "Brivanth", "demo",    "1.0",    "(c)",    "track",   "module",  "setup",  "page"};

void AppendText(std::string& out, std::size_t size, Random& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    // Half the draws are limited to the first eight words and half use all 32, so those eight make
    // up 5/8 of the words on average.
    out += kWords[random.Below(random.Below(2) ? 8 : kWords.size())];
    const auto pick = random.Below(16);
    out += pick == 0 ? ".\n" : pick == 1 ? ", " : " ";
  }
  // The last word or separator may run past the end, so the surplus is cut off.
  out.resize(end);
}

void AppendRandom(std::string& out, std::size_t size, Random& random) {
  for (std::size_t i = 0; i < size; ++i) out += static_cast<char>(random.Byte());
}

void AppendRuns(std::string& out, std::size_t size, Random& random) {
  const std::size_t end = out.size() + size;
  while (out.size() < end) {
    out.append(std::min<std::size_t>(1 + random.Below(600), end - out.size()),
               static_cast<char>(random.Byte()));
  }
}

// Fixed-size records with a counter and a few fields: many short matches at one distance.
void AppendRecords(std::string& out, std::size_t size, Random& random) {
  // A record is 12 bytes: a 4-byte little-endian counter, a value from 0 to 3, three zeros, a
  // random byte and "REC". The last one may be cut.
  const std::size_t end = out.size() + size;
  for (std::uint32_t counter = static_cast<std::uint32_t>(random.Below(1000)); out.size() < end;
       ++counter) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(counter >> shift);
    out += static_cast<char>(random.Below(4));
    out.append(3, '\0');
    out += static_cast<char>(random.Byte());
    out.append("REC", 3);
  }
  out.resize(end);
}

// A copy of an earlier stretch, from up to `reach` bytes back.
void AppendCopy(std::string& out, std::size_t size, std::size_t reach, Random& random) {
  // With less than one stretch written there is nothing long enough to copy, so random bytes stand
  // in.
  if (out.size() < size) return AppendRandom(out, size, random);
  // Starting at least `size` back keeps the source clear of the bytes being added, and the min
  // keeps it inside the string. With 10,000 bytes written, size 2,000 and reach 65,536, back lies
  // between 2,000 and 10,000.
  const std::size_t back = size + random.Below(std::min(reach, out.size() - size) + 1);
  const std::size_t from = out.size() - back;
  for (std::size_t i = 0; i < size; ++i) out += out[from + i];
}

std::string Waveform(std::size_t frames, unsigned channels, std::uint64_t seed,
                     unsigned bytesPerSample) {
  Random random(seed);
  std::string out;
  out.reserve(frames * channels * bytesPerSample);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (unsigned channel = 0; channel < channels; ++channel) {
      const double t = static_cast<double>(frame);
      const double pitch = 0.01 + 0.013 * channel;
      // The terms add up to at most 0.775 in magnitude, so the 16-bit samples stay within ±23,250
      // and the 8-bit ones between 35 and 221.
      const double value = 0.5 * std::sin(t * pitch) + 0.25 * std::sin(t * pitch * 2.7 + channel) +
                           0.05 * (static_cast<double>(random.Below(1000)) / 1000.0 - 0.5);
      if (bytesPerSample == 2) {
        const auto sample = static_cast<std::int16_t>(std::lround(value * 30000));
        out += static_cast<char>(sample & 0xFF);
        out += static_cast<char>((sample >> 8) & 0xFF);
      } else {
        out += static_cast<char>(128 + std::lround(value * 120));
      }
    }
  }
  return out;
}

}  // namespace

std::string MixedData(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    const std::size_t stretch =
        std::min<std::size_t>(1024 + random.Below(96 * 1024), size - out.size());
    switch (random.Below(8)) {
      case 0:
      case 1:
      case 2:
        AppendText(out, stretch, random);
        break;
      case 3:
        AppendRandom(out, stretch, random);
        break;
      case 4:
        AppendRuns(out, stretch, random);
        break;
      case 5:
        AppendRecords(out, stretch, random);
        break;
      case 6:
        AppendCopy(out, stretch, 64 * 1024, random);
        break;
      default:
        // This reach is longer than the 4 MiB that RAR 2.9 distances cover, so in a large buffer
        // some repeats lie too far back to be coded as matches.
        AppendCopy(out, stretch, 6 * 1024 * 1024, random);
        break;
    }
  }
  return out;
}

std::string Text(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::string out;
  AppendText(out, size, random);
  return out;
}

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
  Random random(seed);
  std::string out;
  AppendRandom(out, size, random);
  return out;
}

std::string Waveform16(std::size_t frames, unsigned channels, std::uint64_t seed) {
  return Waveform(frames, channels, seed, 2);
}

std::string Waveform8(std::size_t frames, unsigned channels, std::uint64_t seed) {
  return Waveform(frames, channels, seed, 1);
}

}  // namespace mkrar::synthetic
