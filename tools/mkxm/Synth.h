// The sample module's instruments, synthesized: no recorded sound is used. Tonal samples are
// made at 33,452 Hz with a period of 128 frames, so that with a relative note of +24 the
// note C-4 plays them at their own pitch and their loops close exactly.
#pragma once

#include <cstdint>
#include <vector>

namespace xm::synth {

constexpr double kRate = 33452.0;
constexpr int kPeriod = 128;

// A warm chorused pad: a soft saw and a copy 13.5 cents above it; loops over all of it.
std::vector<std::int16_t> Pad();
// One period of a round bass: a triangle with a little second harmonic.
std::vector<std::int16_t> Bass();
// A plucked string (Karplus-Strong), decaying to silence; no loop.
std::vector<std::int16_t> Pluck();
std::vector<std::int16_t> Kick();
std::vector<std::int16_t> Snare();
std::vector<std::int16_t> HiHat();

}  // namespace xm::synth
