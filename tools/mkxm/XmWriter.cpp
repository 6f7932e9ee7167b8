/*
 * Serializes a Song into the bytes of an XM module. Write emits the song header, then the
 * patterns, then the instruments, each followed by its sample; the order is fixed, because a
 * reader finds each part by the counts and sizes before it. The parts are appended to one Bytes
 * buffer, which stores numbers with the low byte first. LoudSquareSong builds a minimal song for
 * the same writer.
 */
#include "XmWriter.h"

#include <algorithm>
#include <cstring>

namespace xm {
namespace {

// Counted from the size field itself: 4 bytes, eight 16-bit values and the 256-byte order table.
constexpr std::uint32_t kSongHeaderSize = 276;
constexpr std::uint32_t kPatternHeaderSize = 9;
constexpr std::uint32_t kInstrumentHeaderSize = 263;
constexpr std::uint32_t kSampleHeaderSize = 40;
constexpr int kEnvelopePoints = 12;
constexpr std::uint8_t kSixteenBit = 0x10;

class Bytes {
 public:
  void U8(unsigned value) { data_.push_back(static_cast<std::uint8_t>(value)); }
  void U16(unsigned value) {
    U8(value & 0xFF);
    U8(value >> 8 & 0xFF);
  }
  void U32(std::uint32_t value) {
    U16(value & 0xFFFF);
    U16(value >> 16);
  }
  // `text` cut or padded with zeros to `size` bytes.
  void Text(const std::string& text, std::size_t size) {
    // Going through U8 keeps just the low byte, so characters above 127 pass unchanged.
    for (std::size_t i = 0; i < size; ++i) U8(i < text.size() ? text[i] : 0);
  }
  void Zeros(std::size_t count) { data_.insert(data_.end(), count, 0); }
  void Append(const std::vector<std::uint8_t>& bytes) {
    data_.insert(data_.end(), bytes.begin(), bytes.end());
  }
  std::size_t size() const { return data_.size(); }
  std::vector<std::uint8_t> Take() { return std::move(data_); }

 private:
  std::vector<std::uint8_t> data_;
};

void WriteSongHeader(Bytes& out, const Song& song) {
  out.Text("Extended Module: ", 17);
  out.Text(song.name, 20);
  out.U8(0x1A);
  out.Text("mkxm", 20);
  out.U16(0x0104);
  out.U32(kSongHeaderSize);
  out.U16(static_cast<unsigned>(song.orders.size()));
  out.U16(static_cast<unsigned>(song.restartPosition));
  out.U16(static_cast<unsigned>(song.channels));
  out.U16(static_cast<unsigned>(song.patterns.size()));
  out.U16(static_cast<unsigned>(song.instruments.size()));
  out.U16(1);  // linear frequency table
  out.U16(static_cast<unsigned>(song.speed));
  out.U16(static_cast<unsigned>(song.tempo));
  // The order table always takes 256 bytes; the count written earlier tells how many are in use.
  for (std::size_t i = 0; i < 256; ++i) out.U8(i < song.orders.size() ? song.orders[i] : 0);
}

// The packed form: a flag byte (bit 7 set) tells which of the five fields follow.
std::vector<std::uint8_t> PackCells(const Pattern& pattern) {
  Bytes out;
  for (const Cell& cell : pattern.cells) {
    const std::uint8_t fields[] = {cell.note, cell.instrument, cell.volume, cell.effect,
                                   cell.parameter};
    unsigned flags = 0x80;
    // Zero stands for an absent field. A cell with note 49 and instrument 1 becomes 0x83, 49, 1,
    // and an empty cell the single byte 0x80.
    for (int f = 0; f < 5; ++f) flags |= fields[f] != 0 ? 1u << f : 0;
    out.U8(flags);
    for (int f = 0; f < 5; ++f) {
      if (fields[f] != 0) out.U8(fields[f]);
    }
  }
  return out.Take();
}

void WritePattern(Bytes& out, const Pattern& pattern) {
  // Packed before the header is written, because the header carries the packed size.
  const std::vector<std::uint8_t> packed = PackCells(pattern);
  out.U32(kPatternHeaderSize);
  out.U8(0);
  out.U16(static_cast<unsigned>(pattern.rows));
  out.U16(static_cast<unsigned>(packed.size()));
  out.Append(packed);
}

void WriteEnvelope(Bytes& out, const Instrument& instrument) {
  for (int p = 0; p < kEnvelopePoints; ++p) {
    const bool used = p < static_cast<int>(instrument.volumeEnvelope.size());
    out.U16(used ? instrument.volumeEnvelope[p].first : 0);
    out.U16(used ? instrument.volumeEnvelope[p].second : 0);
  }
}

void WriteInstrument(Bytes& out, const Instrument& instrument) {
  const std::size_t start = out.size();
  out.U32(kInstrumentHeaderSize);
  out.Text(instrument.name, 22);
  out.U8(0);
  out.U16(1);
  out.U32(kSampleHeaderSize);
  out.Zeros(96);  // every note plays the instrument's one sample
  WriteEnvelope(out, instrument);
  out.Zeros(kEnvelopePoints * 4);  // no panning envelope
  const bool hasEnvelope = !instrument.volumeEnvelope.empty();
  out.U8(static_cast<unsigned>(instrument.volumeEnvelope.size()));
  out.U8(0);
  // A negative sustain point means none; 0 is written in its place, and the flags below leave bit
  // 1 clear so that it is ignored.
  out.U8(instrument.sustainPoint < 0 ? 0 : static_cast<unsigned>(instrument.sustainPoint));
  out.Zeros(5);  // volume loop, panning sustain and loop
  out.U8((hasEnvelope ? 1u : 0) | (instrument.sustainPoint >= 0 ? 2u : 0));
  out.U8(0);
  out.Zeros(4);  // no auto-vibrato
  out.U16(instrument.fadeout);
  // Fills the header up to its declared size. The fields above take 241 bytes, which leaves 22,
  // and a new field before this line shrinks the padding by itself.
  out.Zeros(kInstrumentHeaderSize - (out.size() - start));

  // Lengths are in bytes here but in 16-bit frames in Instrument, hence the doubling of this and
  // the loop fields.
  out.U32(static_cast<std::uint32_t>(instrument.sample.size() * 2));
  out.U32(instrument.loopStart * 2);
  out.U32(instrument.loopLength * 2);
  out.U8(instrument.volume);
  out.U8(static_cast<std::uint8_t>(instrument.finetune));
  // The loop kind goes into the low bits as its enum value, so those values must match the
  // format's.
  out.U8(static_cast<unsigned>(instrument.loop) | kSixteenBit);
  out.U8(instrument.panning);
  out.U8(static_cast<std::uint8_t>(instrument.relativeNote));
  out.U8(0);
  out.Text(instrument.name, 22);

  std::int16_t previous = 0;
  for (const std::int16_t value : instrument.sample) {
    // Samples are stored as differences that wrap at 16 bits. A step from 24,000 to -24,000 is
    // written as 17,536, and adding that in 16 bits gives -24,000 again.
    out.U16(static_cast<std::uint16_t>(value - previous));
    previous = value;
  }
}

}  // namespace

std::vector<std::uint8_t> Write(const Song& song) {
  Bytes out;
  WriteSongHeader(out, song);
  for (const Pattern& pattern : song.patterns) WritePattern(out, pattern);
  for (const Instrument& instrument : song.instruments) WriteInstrument(out, instrument);
  return out.Take();
}

Song LoudSquareSong(int channels) {
  Song song;
  song.name = "loud square";
  song.channels = channels;
  song.orders = {0};
  Pattern pattern;
  pattern.Resize(1, channels);
  // Every channel plays the same note at 0x50, full volume, so the waves add up in step.
  for (int c = 0; c < channels; ++c) pattern.At(0, c, channels) = {Note(4, 0), 1, 0x50, 0, 0};
  song.patterns.push_back(pattern);
  Instrument square;
  square.name = "square";
  constexpr int kPeriod = 64;
  // The first 32 frames are high and the other 32 low, one full period for the loop.
  for (int i = 0; i < kPeriod; ++i) square.sample.push_back(i < kPeriod / 2 ? 24000 : -24000);
  square.loop = Loop::kForward;
  square.loopLength = kPeriod;
  square.relativeNote = 24;  // C-4 then plays one 64-frame period at about 523 Hz
  song.instruments.push_back(square);
  return song;
}

}  // namespace xm
