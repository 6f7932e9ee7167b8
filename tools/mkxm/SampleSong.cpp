/*
 * Composes the song as data: chords, melodies and drum rules are turned into note cells, and
 * synthesized samples into instruments. SampleSong describes five sections, and Build turns each
 * into one four-bar pattern by running the chord, drum and lead steps for every bar over a shared
 * PatternBuilder. The steps write to separate channels, so their order within a bar does not
 * matter. Cells name instruments by number, which ties InstrumentNumber to the order of the list
 * that Instruments returns.
 */
#include "SampleSong.h"

#include <array>

#include "Synth.h"

namespace xm {
namespace {

// The three pad channels must stay consecutive, because AddChords reaches them as kPad1 + voice.
// kChannels must stay last, as it serves as the channel count.
enum Channel { kKick, kSnare, kHat, kBass, kPad1, kPad2, kPad3, kLead, kChannels };
// Numbering starts at 1 because 0 in a cell means no instrument. The order must match the list
// built by Instruments.
enum InstrumentNumber : std::uint8_t {
  kPadSound = 1,
  kBassSound,
  kPluckSound,
  kKickSound,
  kSnareSound,
  kHatSound
};

constexpr int kRowsPerBar = 16;
constexpr int kBars = 4;
// Semitones above C within an octave. The octave number changes at C, so the A of octave 3 lies
// just below the C of octave 4.
constexpr int kSemitonesA = 9, kSemitonesB = 11, kSemitonesC = 0, kSemitonesD = 2, kSemitonesE = 4,
              kSemitonesF = 5, kSemitonesG = 7;

// In the XM volume column 0x10 to 0x50 set volumes 0 to 64, so the level must stay in that range;
// 54 becomes 0x46.
constexpr std::uint8_t Volume(int level) { return static_cast<std::uint8_t>(0x10 + level); }

// Three pad notes (a smooth voicing), the bass root and four arpeggio tones, low to high.
struct Chord {
  std::array<std::uint8_t, 3> pad;
  std::uint8_t bass;
  std::array<std::uint8_t, 4> arpeggio;
};

const Chord kAm{
    {Note(3, kSemitonesA), Note(4, kSemitonesC), Note(4, kSemitonesE)},
    Note(2, kSemitonesA),
    {Note(4, kSemitonesA), Note(5, kSemitonesC), Note(5, kSemitonesE), Note(5, kSemitonesA)}};
// Shares two pad notes with kAm; the third moves up a single semitone, from E to F.
const Chord kF{
    {Note(3, kSemitonesA), Note(4, kSemitonesC), Note(4, kSemitonesF)},
    Note(2, kSemitonesF),
    {Note(4, kSemitonesF), Note(4, kSemitonesA), Note(5, kSemitonesC), Note(5, kSemitonesF)}};
// The bass root sits in octave 3, above the other chords' roots. An octave lower it would fall
// below even the D of kDm.
const Chord kC{
    {Note(3, kSemitonesG), Note(4, kSemitonesC), Note(4, kSemitonesE)},
    Note(3, kSemitonesC),
    {Note(4, kSemitonesG), Note(5, kSemitonesC), Note(5, kSemitonesE), Note(5, kSemitonesG)}};
const Chord kG{
    {Note(3, kSemitonesG), Note(3, kSemitonesB), Note(4, kSemitonesD)},
    Note(2, kSemitonesG),
    {Note(4, kSemitonesG), Note(4, kSemitonesB), Note(5, kSemitonesD), Note(5, kSemitonesG)}};
const Chord kDm{
    {Note(3, kSemitonesA), Note(4, kSemitonesD), Note(4, kSemitonesF)},
    Note(2, kSemitonesD),
    {Note(4, kSemitonesD), Note(4, kSemitonesF), Note(4, kSemitonesA), Note(5, kSemitonesD)}};
// E major: its G sharp leads back to the A minor that opens the loop.
const Chord kE{
    {Note(3, kSemitonesB), Note(4, kSemitonesE), Note(4, kSemitonesG + 1)},
    Note(2, kSemitonesE),
    {Note(4, kSemitonesE), Note(4, kSemitonesG + 1), Note(4, kSemitonesB), Note(5, kSemitonesE)}};

const std::array<Chord, kBars> kVerse{kAm, kF, kC, kG};
const std::array<Chord, kBars> kBridge{kDm, kAm, kF, kE};

// A melody: (row within the bar, note) for each bar.
struct MelodyNote {
  int row;
  std::uint8_t note;
};
using Melody = std::array<std::vector<MelodyNote>, kBars>;

// Both melodies are written against kVerse, bar for bar, so a section that uses one should keep
// those chords. Rows not listed stay empty and let the last note ring on.
const Melody kMelodyA{{
    {{0, Note(5, kSemitonesE)},
     {4, Note(5, kSemitonesC)},
     {6, Note(5, kSemitonesD)},
     {8, Note(5, kSemitonesE)},
     {12, Note(4, kSemitonesA)}},
    {{0, Note(5, kSemitonesF)},
     {4, Note(5, kSemitonesE)},
     {6, Note(5, kSemitonesC)},
     {8, Note(4, kSemitonesA)},
     {12, Note(5, kSemitonesC)}},
    {{0, Note(5, kSemitonesG)},
     {4, Note(5, kSemitonesE)},
     {8, Note(5, kSemitonesC)},
     {10, Note(5, kSemitonesD)},
     {12, Note(5, kSemitonesE)}},
    {{0, Note(5, kSemitonesD)},
     {4, Note(4, kSemitonesB)},
     {8, Note(4, kSemitonesG)},
     {12, Note(4, kSemitonesB)},
     {14, Note(5, kSemitonesD)}},
}};
const Melody kMelodyB{{
    {{0, Note(5, kSemitonesA)},
     {2, Note(5, kSemitonesG)},
     {4, Note(5, kSemitonesE)},
     {8, Note(5, kSemitonesC)},
     {10, Note(5, kSemitonesD)},
     {12, Note(5, kSemitonesE)}},
    {{0, Note(5, kSemitonesF)},
     {2, Note(5, kSemitonesE)},
     {4, Note(5, kSemitonesC)},
     {8, Note(4, kSemitonesA)},
     {12, Note(5, kSemitonesF)},
     {14, Note(5, kSemitonesE)}},
    {{0, Note(5, kSemitonesE)},
     {4, Note(5, kSemitonesG)},
     {6, Note(5, kSemitonesE)},
     {8, Note(5, kSemitonesC)},
     {12, Note(4, kSemitonesG)}},
    {{0, Note(4, kSemitonesB)},
     {2, Note(5, kSemitonesD)},
     {4, Note(5, kSemitonesG)},
     {8, Note(5, kSemitonesF)},
     {12, Note(5, kSemitonesD)},
     {14, Note(4, kSemitonesB)}},
}};

enum class Drums { kNone, kHalf, kFull };
enum class Bassline { kHeld, kEighths };
enum class Lead { kArpeggio, kMelodyA, kMelodyB };

struct Section {
  // A reference, so the chords must outlive the section; kVerse and kBridge last for the whole
  // program.
  const std::array<Chord, kBars>& chords;
  Drums drums;
  Bassline bass;
  Lead lead;
};

class PatternBuilder {
 public:
  // Sized to 64 rows by 8 channels up front, so that Set can address any cell in any order.
  PatternBuilder() { pattern_.Resize(kRowsPerBar * kBars, kChannels); }

  void Set(int bar, int row, Channel channel, std::uint8_t note, std::uint8_t instrument,
           int volume) {
    // Bar 2, row 5 lands on pattern row 37. A second Set on the same row and channel replaces the
    // first.
    pattern_.At(bar * kRowsPerBar + row, channel, kChannels) = {note, instrument, Volume(volume), 0,
                                                                0};
  }
  // Moves the pattern out, so the builder is finished after this call.
  Pattern Take() { return std::move(pattern_); }

 private:
  Pattern pattern_;
};

void AddChords(PatternBuilder& out, const Section& section, int bar) {
  const Chord& chord = section.chords[bar];
  for (int voice = 0; voice < 3; ++voice) {
    out.Set(bar, 0, static_cast<Channel>(kPad1 + voice), chord.pad[voice], kPadSound, 32);
  }
  // A held bass is struck once on the first row and sounds until the next bar's note.
  if (section.bass == Bassline::kHeld) {
    out.Set(bar, 0, kBass, chord.bass, kBassSound, 54);
    return;
  }
  // Steps 2 and 5, which are rows 4 and 10, jump up by 12 semitones.
  constexpr std::array<int, 8> kOctaveUp{0, 0, 1, 0, 0, 1, 0, 0};
  for (int step = 0; step < 8; ++step) {
    const auto note = static_cast<std::uint8_t>(chord.bass + 12 * kOctaveUp[step]);
    out.Set(bar, step * 2, kBass, note, kBassSound, step % 2 == 0 ? 56 : 42);
  }
}

void AddDrums(PatternBuilder& out, Drums drums, int bar) {
  if (drums == Drums::kNone) return;
  // Drums play at C-4, the note at which the samples sound at their own pitch.
  out.Set(bar, 0, kKick, Note(4, 0), kKickSound, 60);
  if (drums == Drums::kHalf) return;
  out.Set(bar, 8, kKick, Note(4, 0), kKickSound, 56);
  // The second and fourth bars get a softer extra kick.
  if (bar % 2 == 1) out.Set(bar, 10, kKick, Note(4, 0), kKickSound, 40);
  out.Set(bar, 4, kSnare, Note(4, 0), kSnareSound, 44);
  out.Set(bar, 12, kSnare, Note(4, 0), kSnareSound, 44);
  // The hi-hat falls on rows 2, 6, 10 and 14, between the kicks and snares of rows 0, 4, 8 and 12.
  for (int row = 2; row < kRowsPerBar; row += 4) {
    out.Set(bar, row, kHat, Note(4, 0), kHatSound, 22);
  }
}

void AddLead(PatternBuilder& out, const Section& section, int bar) {
  if (section.lead == Lead::kArpeggio) {
    // Climbs through the chord's four tones and back down in eight steps, two rows apart. Steps 0
    // and 4 are played louder.
    constexpr std::array<int, 8> kTones{0, 1, 2, 3, 2, 1, 0, 1};
    for (int step = 0; step < 8; ++step) {
      out.Set(bar, step * 2, kLead, section.chords[bar].arpeggio[kTones[step]], kPluckSound,
              step % 4 == 0 ? 38 : 28);
    }
    return;
  }
  const Melody& melody = section.lead == Lead::kMelodyA ? kMelodyA : kMelodyB;
  for (const MelodyNote& note : melody[bar]) {
    out.Set(bar, note.row, kLead, note.note, kPluckSound, 58);
  }
}

Pattern Build(const Section& section) {
  PatternBuilder out;
  for (int bar = 0; bar < kBars; ++bar) {
    AddChords(out, section, bar);
    AddDrums(out, section.drums, bar);
    AddLead(out, section, bar);
  }
  return out.Take();
}

Instrument Tonal(std::string name, std::vector<std::int16_t> sample, Loop loop) {
  Instrument instrument;
  instrument.name = std::move(name);
  instrument.loop = loop;
  // The length has to be read before the next line moves the sample away. It counts frames, and
  // the loop spans the whole sample.
  instrument.loopLength = loop == Loop::kNone ? 0 : static_cast<std::uint32_t>(sample.size());
  instrument.sample = std::move(sample);
  // XM plays C-4 at 8,363 Hz when the relative note is 0; two octaves up gives the 33,452 Hz at
  // which the samples are made.
  instrument.relativeNote = 24;
  return instrument;
}

std::vector<Instrument> Instruments() {
  Instrument pad = Tonal("soft pad", synth::Pad(), Loop::kForward);
  // A slow swell to a held level; a key-off or the next chord lets it fade.
  pad.volumeEnvelope = {{0, 0}, {30, 52}, {60, 44}};
  // Points count from zero, so the envelope holds at the third one, level 44, until key-off.
  pad.sustainPoint = 2;
  pad.fadeout = 600;
  Instrument bass = Tonal("round bass", synth::Bass(), Loop::kForward);
  bass.volumeEnvelope = {{0, 64}, {8, 44}, {40, 36}};
  bass.sustainPoint = 2;
  bass.fadeout = 1200;
  Instrument pluck = Tonal("pluck", synth::Pluck(), Loop::kNone);
  // The string's averaging filter sounds about 7 cents flat; finetune is in 1/128 semitones.
  pluck.finetune = 9;
  pluck.panning = 160;
  // The list takes copies, so settings made on pad, bass or pluck after this line would have no
  // effect.
  std::vector<Instrument> instruments{pad, bass, pluck};
  // The drums follow in the order of their numbers, 4 to 6.
  for (auto [name, sample] :
       {std::pair{"kick", synth::Kick()}, {"snare", synth::Snare()}, {"hi-hat", synth::HiHat()}}) {
    instruments.push_back(Tonal(name, std::move(sample), Loop::kNone));
  }
  // This is the hi-hat, as it was added last. It sits left of the centre at 128, opposite the
  // pluck at 160.
  instruments.back().panning = 100;
  return instruments;
}

}  // namespace

Song SampleSong() {
  Song song;
  song.name = "install";
  song.channels = kChannels;
  song.speed = 6;
  // A tick lasts 2.5 / tempo seconds, so at six ticks a row a 64-row pattern takes about 8.1 s.
  song.tempo = 118;
  const Section sections[] = {
      {kVerse, Drums::kNone, Bassline::kHeld, Lead::kArpeggio},     // 0 intro
      {kVerse, Drums::kFull, Bassline::kEighths, Lead::kArpeggio},  // 1 groove
      {kVerse, Drums::kFull, Bassline::kEighths, Lead::kMelodyA},   // 2 melody
      {kBridge, Drums::kHalf, Bassline::kHeld, Lead::kArpeggio},    // 3 bridge
      {kVerse, Drums::kFull, Bassline::kEighths, Lead::kMelodyB},   // 4 answer
  };
  for (const Section& section : sections) song.patterns.push_back(Build(section));
  // Indices into the patterns pushed above. The restart position is an index into this list, so
  // the repeat begins at the groove and leaves out pattern 0.
  song.orders = {0, 1, 2, 4, 3, 2, 4};
  song.restartPosition = 1;
  song.instruments = Instruments();
  return song;
}

}  // namespace xm
