// Streams written here, decoded by our RAR 2.0 decoder and by Debian's libunarr, which must
// agree byte for byte: the check on the multimedia mode's predictor (1 to 4 channels) and on
// this folder's own reading of the length and offset rules.
#include <gtest/gtest.h>
#include <unarr.h>
#include <zlib.h>

#include <functional>
#include <random>

#include "ArchiveRun.h"
#include "DecodeRun.h"
#include "Rar20Writer.h"
#include "RarWriter.h"
#include "decode/rar20/Rar20Decoder.h"

namespace {

using old_methods_test::Rar20Writer;

// The entry's data as libunarr decodes it, or nothing when it refuses.
std::optional<std::vector<std::uint8_t>> UnarrDecode(const std::string& archive) {
  ar_stream* stream = ar_open_file(archive.c_str());
  if (stream == nullptr) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> data;
  // The archive reads through the stream, so it is closed before the stream, and both are released
  // when a later step fails.
  if (ar_archive* rar = ar_open_rar_archive(stream)) {
    if (ar_parse_entry(rar)) {
      std::vector<std::uint8_t> bytes(ar_entry_get_size(rar));
      // `data` is set after a successful decode and stays empty otherwise, so the caller can tell
      // a refusal from an entry that decodes to zero bytes.
      if (ar_entry_uncompress(rar, bytes.data(), bytes.size())) data = std::move(bytes);
    }
    ar_close_archive(rar);
  }
  ar_close(stream);
  return data;
}

// Symbols like an audio predictor's errors: mostly small, now and then anything.
std::uint8_t AudioError(std::mt19937& random) {
  if (random() % 16 == 0) return static_cast<std::uint8_t>(random());
  // The draw 0-8 is shifted to -4 to 4, and the cast stores negatives as two's complement: a draw
  // of 1 gives -3, written as 0xFD.
  return static_cast<std::uint8_t>(static_cast<int>(random() % 9) - 4);
}

// The name becomes the last part of the test's name, so it must be unique here and made of letters
// and digits. The steps get a fresh writer that has no codes yet, so they have to begin with
// `LzTables` or `AudioTables`.
struct CrossCase {
  const char* name;
  std::function<void(Rar20Writer&)> steps;
};

class UnarrCrossCheck : public testing::TestWithParam<CrossCase> {};

// Both decoders get the same packed bytes: ours directly, libunarr inside a RAR archive written
// for it. The size and CRC in that archive's header come from our own output, so the evidence of
// agreement is the byte comparison at the end.
TEST_P(UnarrCrossCheck, OurDecoderAndLibunarrAgree) {
  Rar20Writer writer;
  GetParam().steps(writer);
  unrar::rar4::Rar20Decoder decoder;
  // `Size()` counts audio bytes as well as modelled ones. `Expected()` would not do here, because
  // it stops growing at the first audio symbol.
  const auto ours = old_methods_test::DecodeFile(decoder, writer.Bytes(), writer.Size());
  ASSERT_EQ(ours.result, unrar::rar4::DecodeResult::Ok);

  mkrar::Item item;
  item.name = "stream.bin";
  mkrar::PackedData packed;
  packed.bytes.assign(writer.Bytes().begin(), writer.Bytes().end());
  packed.unpackedSize = ours.bytes.size();
  packed.crc =
      static_cast<std::uint32_t>(crc32(0, ours.bytes.data(), static_cast<uInt>(ours.bytes.size())));
  packed.unpVer = 20;
  packed.dictionaryBits = 4;
  item.packed = packed;
  const rar4_test::TemporaryFolder folder;
  const std::string path = folder.Path() + "/cross.rar";
  mkrar::WriteArchive(path, {item}, {});

  const auto theirs = UnarrDecode(path);
  ASSERT_TRUE(theirs.has_value()) << "libunarr refused the stream";
  ASSERT_EQ(theirs->size(), ours.bytes.size());
  // Compared as a single bool, so a failure says that the bytes differ but not where.
  EXPECT_TRUE(*theirs == ours.bytes);
}

// Adds one audio block. It can follow any other block, since `AudioTables` first ends the one
// before. The channel turn is not reset by the table read unless it is out of range for the new
// count, so `count` decides where the next audio block starts.
void Audio(Rar20Writer& w, int channels, int count, unsigned seed) {
  std::mt19937 random(seed);
  w.AudioTables(channels);
  for (int i = 0; i < count; ++i) w.AudioSymbol(AudioError(random));
}

// Counts need not be whole rounds of the channels: 20001 symbols are 6667 rounds of 3, while 20002
// are 5000 rounds of 4 and two more.
INSTANTIATE_TEST_SUITE_P(
    Streams, UnarrCrossCheck,
    testing::Values(CrossCase{"Audio1", [](Rar20Writer& w) { Audio(w, 1, 20000, 1); }},
                    CrossCase{"Audio2", [](Rar20Writer& w) { Audio(w, 2, 20000, 2); }},
                    CrossCase{"Audio3", [](Rar20Writer& w) { Audio(w, 3, 20001, 3); }},
                    CrossCase{"Audio4", [](Rar20Writer& w) { Audio(w, 4, 20002, 4); }},
                    CrossCase{"AudioChannelsChange",
                              [](Rar20Writer& w) {
                                // 4 channels, then 2 with the next byte on channel 3 (back to 0),
                                // then 3, 1, and 4 again as changes: the predictors carry over.
                                // (libunarr keeps a channel number equal to the new count, so no
                                // switch meets one.)
                                Audio(w, 4, 4003, 5);
                                Audio(w, 2, 3001, 6);
                                // The 3001 symbols on 2 channels leave the turn at channel 1,
                                // which exists among 3, so this block starts there. Its 2999
                                // symbols then bring the turn to (1 + 2999) % 3 = 0.
                                Audio(w, 3, 2999, 7);
                                Audio(w, 1, 500, 13);
                                std::mt19937 random(8);
                                // Written out because `Audio` always codes its tables afresh. The
                                // block before had one channel, so the 257 lengths of channel 0
                                // are unchanged and coded as zeros, while those of channels 1 to 3
                                // are changes from zero.
                                w.AudioTables(4, true);
                                for (int i = 0; i < 3000; ++i) w.AudioSymbol(AudioError(random));
                              }},
                    CrossCase{"AudioWeightsAtTheirLimits",
                              [](Rar20Writer& w) {
                                // Long runs of one error drive the weights to their bounds.
                                w.AudioTables(1);
                                // As signed errors these are 127, -127, 64, 1 and -64, so the runs
                                // push in both directions with large and small steps.
                                for (const std::uint8_t symbol : {0x7F, 0x81, 0x40, 0x01, 0xC0}) {
                                  for (int i = 0; i < 6000; ++i) w.AudioSymbol(symbol);
                                }
                                // Then the two extremes in turn, 127 and -128, so the sign flips
                                // at each symbol.
                                for (int i = 0; i < 6000; ++i)
                                  w.AudioSymbol(i % 2 == 0 ? 0x7F : 0x80);
                              }},
                    CrossCase{"LzAndAudioBlocks",
                              [](Rar20Writer& w) {
                                std::mt19937 random(9);
                                w.LzTables();
                                for (int i = 0; i < 3000; ++i)
                                  w.Literal(static_cast<std::uint8_t>(random()));
                                w.Match(1000, 50);
                                Audio(w, 2, 5000, 10);
                                // The previous lengths are those of the 2-channel audio table, so
                                // the LZ lengths are coded as changes across a switch of block
                                // type.
                                w.LzTables(true);
                                // The output holds 3000 + 50 + 5000 = 8050 bytes, so the copy
                                // starts at 4050, inside the audio bytes at 3050-8049.
                                w.Match(4000, 200);  // back into the audio bytes
                                w.ShortMatch(100);
                                // The offsets so far are 1000, 4000 and 100, so the second most
                                // recent is 4000. The short match counts as an entry too.
                                w.Recent(2, 30);
                                Audio(w, 3, 3000, 11);
                                w.LzTables();
                                // Repeats offset 4000 with length 30 from before the audio block:
                                // neither that block nor the two table reads may clear the last
                                // match.
                                w.RepeatLast();
                                w.Literal('.');
                              }},
                    CrossCase{"LzRulesAtEveryBonus",
                              [](Rar20Writer& w) {
                                std::mt19937 random(12);
                                w.LzTables();
                                // 0x48000 literals come first so that the largest offset below,
                                // 0x47000, already lies within the output; `Copy` throws on an
                                // offset beyond it.
                                for (int i = 0; i < 0x48000; ++i) {
                                  w.Literal(static_cast<std::uint8_t>(random() % 7));
                                }
                                // The pairs 256 and 257, 0x1FFF and 0x2000, 0x3FFFF and 0x40000
                                // stand on both sides of each limit where the coded length
                                // changes.
                                for (const std::uint32_t offset :
                                     {1u, 3u, 256u, 257u, 0x1FFFu, 0x2000u, 0x3FFFFu, 0x40000u,
                                      0x47000u}) {
                                  w.Match(offset, 6);
                                  // The longest length a near offset can code: 258 - 3 = 255, the
                                  // top of the last slot (224 plus 5 bits). At 0x2000 it is coded
                                  // as 254, at 0x40000 as 253.
                                  w.Match(offset, 258);
                                  // Has one limit more than a long match, at 0x101: length 7 is
                                  // coded as 5 at offset 256, 4 at 257, 3 at 0x2000 and 2 at
                                  // 0x40000.
                                  w.Recent(1, 7);
                                  // Repeated offsets are stored again, so after two matches and
                                  // one `Recent` the third most recent is still this round's
                                  // offset.
                                  w.Recent(3, 200);
                                  w.RepeatLast();
                                  // The last short slot covers 193-256; a larger offset would make
                                  // the writer throw.
                                  if (offset <= 256) w.ShortMatch(offset);
                                }
                                w.Literal('.');
                              }}),
    [](const testing::TestParamInfo<CrossCase>& info) { return info.param.name; });

}  // namespace
