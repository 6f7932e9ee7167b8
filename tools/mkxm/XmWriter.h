// Writing XM modules (FastTracker 2, version 1.04) from a plain description: the sample
// module's generator and tests that need very short or deliberately broken modules use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xm {

constexpr std::uint8_t kKeyOff = 97;

// Notes 1 (C-0) to 96 (B-7); C-4 is 49.
constexpr std::uint8_t Note(int octave, int semitone) {
  return static_cast<std::uint8_t>(1 + octave * 12 + semitone);
}

struct Cell {
  std::uint8_t note = 0;        // 0 none, 1..96, or kKeyOff
  std::uint8_t instrument = 0;  // 0 none, 1..
  std::uint8_t volume = 0;      // volume column: 0 none, 0x10..0x50 set volume 0..64
  std::uint8_t effect = 0;
  std::uint8_t parameter = 0;
};

struct Pattern {
  int rows = 64;
  std::vector<Cell> cells;  // rows × channels, row by row; sized by Resize

  void Resize(int rowCount, int channels) {
    rows = rowCount;
    cells.assign(static_cast<std::size_t>(rowCount) * channels, Cell{});
  }
  Cell& At(int row, int channel, int channels) {
    return cells[static_cast<std::size_t>(row) * channels + channel];
  }
};

enum class Loop : std::uint8_t { kNone = 0, kForward = 1, kPingPong = 2 };

// One 16-bit sample per instrument; a volume envelope with a sustain point lets a key-off
// note fade the instrument out.
struct Instrument {
  std::string name;
  std::vector<std::int16_t> sample;
  Loop loop = Loop::kNone;
  std::uint32_t loopStart = 0;   // in sample frames
  std::uint32_t loopLength = 0;  // in sample frames
  std::uint8_t volume = 64;
  std::uint8_t panning = 128;
  std::int8_t relativeNote = 0;
  std::int8_t finetune = 0;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> volumeEnvelope;  // (tick, 0..64)
  int sustainPoint = -1;
  std::uint16_t fadeout = 0;
};

struct Song {
  std::string name;
  int channels = 4;
  int restartPosition = 0;
  int speed = 6;    // ticks per row
  int tempo = 125;  // beats per minute
  std::vector<std::uint8_t> orders;
  std::vector<Pattern> patterns;
  std::vector<Instrument> instruments;
};

// The whole module file. Pattern data is packed; samples are delta-encoded as the format
// requires.
std::vector<std::uint8_t> Write(const Song& song);

// A module of one one-row pattern in which every channel strikes a full-volume square wave
// that sounds for the whole row: a few tenths of a second of sound, then the song's end.
Song LoudSquareSong(int channels = 1);

}  // namespace xm
