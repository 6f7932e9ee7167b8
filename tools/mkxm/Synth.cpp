/*
 * Computes each instrument sample by sample as a double around -1 to 1, then converts it through
 * ToSample. The pad and bass are periodic and sized to whole periods, so that they can loop; the
 * others decay over a fixed time given in seconds. Noise is created afresh in each function that
 * uses it, so changing one sound leaves the others as they were.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace xm::synth {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

std::int16_t ToSample(double value) {
  // Clamping first keeps the result within ±32,000, so the cast to 16 bits cannot overflow.
  return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32000.0));
}

int Frames(double seconds) { return static_cast<int>(seconds * kRate); }

// A fixed-seed generator, so that every run writes the same module.
class Noise {
 public:
  double Next() {
    // A xorshift step never leaves zero once there, so the starting state must be nonzero.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_ = 0x2545F491;
};

}  // namespace

std::vector<std::int16_t> Pad() {
  // 128 periods of the base tone against 129 of the upper one: both close at the loop end.
  constexpr int kPeriods = 128;
  constexpr int kLength = kPeriod * kPeriods;
  constexpr int kHarmonics = 10;
  std::vector<std::int16_t> out(kLength);
  for (int i = 0; i < kLength; ++i) {
    double value = 0;
    for (int n = 1; n <= kHarmonics; ++n) {
      const double weight = 1.0 / (n * n);
      value += weight * std::sin(kTwoPi * n * kPeriods * i / kLength);
      // The two tones drift apart by one period over the loop, so the fundamental beats once per
      // pass, about every half second.
      value += weight * std::sin(kTwoPi * n * (kPeriods + 1) * i / kLength + 0.7 * n);
    }
    out[i] = ToSample(0.42 * value);
  }
  return out;
}

std::vector<std::int16_t> Bass() {
  std::vector<std::int16_t> out(kPeriod);
  for (int i = 0; i < kPeriod; ++i) {
    const double phase = static_cast<double>(i) / kPeriod;
    // Rises from -1 at phase 0 to 1 at the half period, then falls back to -1.
    const double triangle = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    out[i] = ToSample(0.8 * triangle + 0.15 * std::sin(2 * kTwoPi * phase));
  }
  return out;
}

std::vector<std::int16_t> Pluck() {
  Noise noise;
  std::vector<double> line(kPeriod);
  for (double& value : line) value = noise.Next();
  const int length = Frames(0.9);
  std::vector<std::int16_t> out(length);
  double previous = line[0];
  for (int i = 0; i < length; ++i) {
    const double value = line[i % kPeriod];
    // Averaging two neighbours damps the high partials first, as a string does.
    line[i % kPeriod] = 0.996 * 0.5 * (value + previous);
    // Keeps the value from before averaging, as the slot in the line has already been overwritten.
    previous = value;
    // Fades in over 40 frames, as the noise would otherwise start with a click.
    const double fadeIn = std::min(1.0, i / 40.0);
    out[i] = ToSample(0.7 * fadeIn * value);
  }
  return out;
}

std::vector<std::int16_t> Kick() {
  const int length = Frames(0.32);
  std::vector<std::int16_t> out(length);
  double phase = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / kRate;
    const double frequency = 45 + 120 * std::exp(-t / 0.03);
    // The pitch falls from 165 Hz towards 45 Hz, so phase is summed step by step; multiplying time
    // by the current frequency would bend the pitch wrongly.
    phase += kTwoPi * frequency / kRate;
    out[i] = ToSample(0.95 * std::exp(-t / 0.11) * std::sin(phase));
  }
  return out;
}

std::vector<std::int16_t> Snare() {
  Noise noise;
  const int length = Frames(0.25);
  std::vector<std::int16_t> out(length);
  double smoothed = 0;
  for (int i = 0; i < length; ++i) {
    const double t = i / kRate;
    smoothed += 0.5 * (noise.Next() - smoothed);
    const double body = std::sin(kTwoPi * 190 * t) * std::exp(-t / 0.04);
    out[i] = ToSample(0.6 * smoothed * std::exp(-t / 0.07) + 0.5 * body);
  }
  return out;
}

std::vector<std::int16_t> HiHat() {
  Noise noise;
  const int length = Frames(0.07);
  std::vector<std::int16_t> out(length);
  double previous = 0;
  for (int i = 0; i < length; ++i) {
    const double white = noise.Next();
    // The difference of neighbours keeps only the hiss.
    out[i] = ToSample(0.5 * (white - previous) * std::exp(-i / kRate / 0.018));
    previous = white;
  }
  return out;
}

}  // namespace xm::synth
