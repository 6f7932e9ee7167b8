// The RAR 2.0 decoder on streams written here: every kind of LZ step, table reads as changes,
// solid files that go on with the stream (LZ and audio), and damage.
#include <gtest/gtest.h>

#include <random>

#include "DecodeRun.h"
#include "Rar20Writer.h"
#include "decode/rar20/Rar20Decoder.h"

namespace {

using old_methods_test::DecodeFile;
using old_methods_test::Rar20Writer;
using unrar::rar4::DecodeResult;
using unrar::rar4::Rar20Decoder;

std::vector<std::uint8_t> NoiseBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(count);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Every LZ step, at offsets around each length bonus, over more than 256 KB of history.
Rar20Writer EveryLzStep() {
  Rar20Writer writer;
  writer.LzTables();
  for (const std::uint8_t byte : NoiseBytes(0x48000, 1)) writer.Literal(byte);
  for (const std::uint32_t offset :
       {1u, 2u, 7u, 256u, 257u, 0x1FFFu, 0x2000u, 0x3FFFFu, 0x40000u, 0x47FFFu}) {
    writer.Match(offset, 5);
    writer.Match(offset, 258);
  }
  for (std::uint32_t offset = 1; offset <= 256; offset += 17) writer.ShortMatch(offset);
  writer.RepeatLast();
  writer.LzTables(true);  // the next block's lengths as changes
  writer.Match(0x2000, 40);
  writer.Match(300, 4);
  writer.Match(0x40001, 10);
  writer.Match(20, 8);
  for (int k = 1; k <= 4; ++k) writer.Recent(k, 6);
  writer.Recent(1, 257);
  writer.RepeatLast();
  writer.Literal('!');
  return writer;
}

TEST(Rar20Stream, EveryLzStepDecodesToItsBytes) {
  const Rar20Writer writer = EveryLzStep();
  Rar20Decoder decoder;
  // Reads of 7 bytes: the bit reader's refills meet the end of what it has at every phase.
  const auto decoded = DecodeFile(decoder, writer.Bytes(), writer.Size(), false, 7);
  ASSERT_EQ(decoded.result, DecodeResult::Ok);
  EXPECT_TRUE(decoded.bytes == writer.Expected());
}

TEST(Rar20Stream, TheDecoderStartsAfreshForANonSolidFile) {
  const Rar20Writer writer = EveryLzStep();
  Rar20Decoder decoder;
  for (int run = 0; run < 2; ++run) {
    const auto decoded = DecodeFile(decoder, writer.Bytes(), writer.Size());
    ASSERT_EQ(decoded.result, DecodeResult::Ok) << "run " << run;
    EXPECT_TRUE(decoded.bytes == writer.Expected()) << "run " << run;
  }
}

// The stream `steps` writes, cut after the first file's steps into two files: the first
// ends on a byte boundary (padding it never reads), the second brings no table read.
template <typename FirstSteps, typename SecondSteps>
void ExpectSolidSplitMatchesOneStream(FirstSteps first, SecondSteps second) {
  Rar20Writer whole;
  first(whole);
  second(whole);

  Rar20Writer split;
  first(split);
  const std::size_t firstSize = split.Size();
  split.PadToByte();
  const std::size_t cut = split.Bytes().size();
  second(split);
  const std::vector<std::uint8_t> firstPacked(split.Bytes().begin(), split.Bytes().begin() + cut);
  const std::vector<std::uint8_t> secondPacked(split.Bytes().begin() + cut, split.Bytes().end());

  Rar20Decoder reference;
  const auto one = DecodeFile(reference, whole.Bytes(), whole.Size());
  ASSERT_EQ(one.result, DecodeResult::Ok);

  Rar20Decoder decoder;
  const auto a = DecodeFile(decoder, firstPacked, firstSize);
  const auto b = DecodeFile(decoder, secondPacked, whole.Size() - firstSize, true);
  ASSERT_EQ(a.result, DecodeResult::Ok);
  ASSERT_EQ(b.result, DecodeResult::Ok);
  std::vector<std::uint8_t> joined = a.bytes;
  joined.insert(joined.end(), b.bytes.begin(), b.bytes.end());
  EXPECT_TRUE(joined == one.bytes);

  // Without the history the second file cannot come out the same.
  Rar20Decoder fresh;
  const auto alone = DecodeFile(fresh, secondPacked, whole.Size() - firstSize, false);
  EXPECT_FALSE(alone.result == DecodeResult::Ok && alone.bytes == b.bytes);
}

TEST(Rar20Stream, ASolidFileGoesOnWithTheCodesRingAndWindow) {
  ExpectSolidSplitMatchesOneStream(
      [](Rar20Writer& w) {
        w.LzTables();
        for (const std::uint8_t byte : NoiseBytes(5000, 2)) w.Literal(byte);
        w.Match(4000, 30);
      },
      [](Rar20Writer& w) {
        w.RepeatLast();
        w.Recent(1, 12);
        w.Match(4999, 100);
        w.Literal('x');
      });
}

TEST(Rar20Stream, ASolidFileGoesOnWithTheAudioPredictors) {
  ExpectSolidSplitMatchesOneStream(
      [](Rar20Writer& w) {
        w.AudioTables(3);
        for (const std::uint8_t symbol : NoiseBytes(1001, 3)) w.AudioSymbol(symbol & 0x87);
      },
      [](Rar20Writer& w) {
        for (const std::uint8_t symbol : NoiseBytes(700, 4)) w.AudioSymbol(symbol & 0x83);
        w.LzTables();
        w.Match(1500, 64);  // back into the audio bytes
      });
}

TEST(Rar20Stream, DamageEndsWithBadData) {
  const Rar20Writer writer = EveryLzStep();
  const std::vector<std::uint8_t>& packed = writer.Bytes();
  Rar20Decoder decoder;

  // Cut anywhere: too few bits for the size.
  for (const std::size_t keep :
       {std::size_t{0}, std::size_t{1}, std::size_t{100}, packed.size() / 2, packed.size() - 1}) {
    const std::vector<std::uint8_t> cut(packed.begin(),
                                        packed.begin() + static_cast<std::ptrdiff_t>(keep));
    EXPECT_EQ(DecodeFile(decoder, cut, writer.Size()).result, DecodeResult::BadData) << keep;
  }

  // A pre-code that over-subscribes its code space; a run of repeats as the first length.
  rar4_test::BitWriter overfull;
  overfull.Put(0, 2);
  for (int i = 0; i < 19; ++i) overfull.Put(1, 4);
  EXPECT_EQ(DecodeFile(decoder, overfull.Bytes(), 10).result, DecodeResult::BadData);
  rar4_test::BitWriter repeatFirst;
  repeatFirst.Put(0, 2);
  for (int i = 0; i < 19; ++i) repeatFirst.Put(i == 16 ? 1 : 0, 4);  // only symbol 16
  repeatFirst.Put(0, 8);
  EXPECT_EQ(DecodeFile(decoder, repeatFirst.Bytes(), 10).result, DecodeResult::BadData);

  // A repeat of the last match before there was one.
  Rar20Writer repeat;
  repeat.LzTables();
  repeat.Literal('a');
  repeat.RawMainSymbol(256);
  EXPECT_EQ(DecodeFile(decoder, repeat.Bytes(), 10).result, DecodeResult::BadData);
}

TEST(Rar20Stream, ReadFailuresSinkStopsAndTheSolidFilesAfterThem) {
  const Rar20Writer writer = EveryLzStep();
  const std::vector<std::uint8_t> half(writer.Bytes().begin(),
                                       writer.Bytes().begin() + writer.Bytes().size() / 2);
  Rar20Decoder decoder;
  rar4_test::MemorySource failing(half, 1 << 16, true);
  rar4_test::CollectingSink sink;
  EXPECT_EQ(decoder.Decode(failing, sink, writer.Size(), 0, false), DecodeResult::ReadError);
  // The stream's history is lost: a solid file after it cannot be decoded.
  EXPECT_EQ(DecodeFile(decoder, writer.Bytes(), 10, true).result, DecodeResult::BadData);

  rar4_test::MemorySource whole(writer.Bytes());
  rar4_test::CollectingSink stopping(1000);
  EXPECT_EQ(decoder.Decode(whole, stopping, writer.Size(), 0, false), DecodeResult::SinkStopped);
  // A non-solid file starts a new stream.
  const auto decoded = DecodeFile(decoder, writer.Bytes(), writer.Size());
  EXPECT_EQ(decoded.result, DecodeResult::Ok);
}

}  // namespace
