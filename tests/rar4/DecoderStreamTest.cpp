// The decoder on small streams built here: LZ symbols, block and file ends, solid
// continuation, damaged tables and headers, and the source's and sink's failures.
#include <gtest/gtest.h>

#include "BitWriter.h"
#include "MemoryStreams.h"
#include "decode/rar29/Rar29Decoder.h"

namespace {

using rar4_test::BitWriter;
using rar4_test::CollectingSink;
using rar4_test::MemorySource;
using unrar::rar4::DecodeResult;
using unrar::rar4::Rar29Decoder;

constexpr std::uint32_t kDictionary = 1 << 16;

// Code lengths that give every symbol of a table the same length, so that each symbol's code
// is its number: 9 bits for the 299 main symbols, 6 for distance slots, 5 for the rest.
constexpr int kMainBits = 9;
constexpr int kDistanceBits = 6;
constexpr int kRepeatBits = 5;

// An LZ block header with those tables, sent through a pre-code of twenty 5-bit codes.
void PutTables(BitWriter& w) {
  w.AlignToByte();
  w.Put(0, 1);  // LZ block
  w.Put(0, 1);  // fresh table, not a delta of the old one
  for (int i = 0; i < 20; ++i) w.Put(5, 4);
  for (int i = 0; i < 404; ++i) w.Put(i < 299 ? kMainBits : i < 359 ? kDistanceBits : 5, 5);
}

void PutLiterals(BitWriter& w, const std::string& text) {
  for (const char c : text) w.Put(static_cast<std::uint8_t>(c), kMainBits);
}

// "abc", a short match (distance 3, length 2), a repeat of it, a long match (distance 3,
// length 3) and a repeated distance of length 3: "abc ab ca bca bca".
void PutSampleSymbols(BitWriter& w) {
  PutLiterals(w, "abc");
  w.Put(263, kMainBits);
  w.Put(2, 2);  // short distance 0 + 1 + 2
  w.Put(258, kMainBits);
  w.Put(271, kMainBits);    // length 3
  w.Put(2, kDistanceBits);  // distance slot 2: distance 3
  w.Put(259, kMainBits);
  w.Put(1, kRepeatBits);  // length 1 + 2
}
const std::string kSampleText = "abcabcabcabca";

void PutEndOfData(BitWriter& w, bool newTableNext) {
  w.Put(256, kMainBits);
  w.Put(0, 1);
  w.Put(newTableNext ? 1 : 0, 1);
}

DecodeResult DecodeInto(Rar29Decoder& decoder, const BitWriter& w, CollectingSink& sink,
                        std::uint64_t size, bool solid = false) {
  MemorySource source(w.Bytes());
  return decoder.Decode(source, sink, size, kDictionary, solid);
}

TEST(Rar29Stream, DecodesLiteralsMatchesAndRepeats) {
  BitWriter w;
  PutTables(w);
  PutSampleSymbols(w);
  Rar29Decoder decoder;
  CollectingSink sink;
  EXPECT_EQ(DecodeInto(decoder, w, sink, kSampleText.size()), DecodeResult::Ok);
  EXPECT_EQ(sink.Text(), kSampleText);
}

TEST(Rar29Stream, LongRunsWrapTheWindowAndLeaveInBoundedBlocks) {
  // One literal and 12,000 matches of 258 bytes at distance 1: 3 MB out of a 64 KB dictionary.
  BitWriter w;
  PutTables(w);
  PutLiterals(w, "z");
  const int matches = 12000;
  for (int i = 0; i < matches; ++i) {
    w.Put(271 + 27, kMainBits);  // length 224 + 3 + 31
    w.Put(31, 5);
    w.Put(0, kDistanceBits);  // distance 1
  }
  const std::uint64_t size = 1 + std::uint64_t{matches} * 258;

  class CheckingSink : public unrar::UnpackedSink {
   public:
    bool Write(const std::uint8_t* data, std::size_t size) override {
      largest = std::max(largest, size);
      for (std::size_t i = 0; i < size; ++i) allZ = allZ && data[i] == 'z';
      total += size;
      return true;
    }
    std::size_t largest = 0;
    std::uint64_t total = 0;
    bool allZ = true;
  } sink;
  MemorySource source(w.Bytes(), 7);
  Rar29Decoder decoder;
  EXPECT_EQ(decoder.Decode(source, sink, size, kDictionary, false), DecodeResult::Ok);
  EXPECT_EQ(sink.total, size);
  EXPECT_TRUE(sink.allZ);
  EXPECT_LE(sink.largest, std::size_t{1} << 20);
}

TEST(Rar29Stream, ContinuesASolidStreamWithTheOldTablesAndHistory) {
  BitWriter first;
  PutTables(first);
  PutLiterals(first, "abc");
  BitWriter second;  // no table: the first file ended by its size
  second.Put(263, kMainBits);
  second.Put(2, 2);
  PutLiterals(second, "!");

  Rar29Decoder decoder;
  CollectingSink one, two;
  ASSERT_EQ(DecodeInto(decoder, first, one, 3), DecodeResult::Ok);
  ASSERT_EQ(DecodeInto(decoder, second, two, 3, /*solid=*/true), DecodeResult::Ok);
  EXPECT_EQ(two.Text(), "ab!");
}

// A long match: symbol 271 (length 3, and 2 more for a distance of 256 KB or more), the
// distance's slot, its high extra bits and its low four bits through the low-distance table.
void PutFarMatch(BitWriter& w, std::uint32_t distance) {
  constexpr int kSlotBits[] = {0,  0,  0,  0,  1,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,
                               6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13,
                               14, 14, 15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
  std::uint32_t base = 1;
  int slot = 0;
  while (distance >= base + (1u << kSlotBits[slot])) base += 1u << kSlotBits[slot++];
  const std::uint32_t rest = distance - base;
  w.Put(271, kMainBits);
  w.Put(static_cast<std::uint32_t>(slot), kDistanceBits);
  w.Put(rest >> 4, kSlotBits[slot] - 4);
  w.Put(rest & 15, 5);
}

TEST(Rar29Stream, ASolidFileReachesIntoEarlierFilesPastTheFirstFilesWindow) {
  // The first file's window is sized by its own length (512 KB for 300,000 bytes); the second
  // file's match reaches 550,000 bytes back, into the first file, which only a window grown
  // with its history kept still holds.
  std::string one(300'000, '\0'), two(300'000, '\0');
  std::uint32_t seed = 1;
  for (std::string* text : {&one, &two}) {
    for (char& c : *text) c = static_cast<char>('a' + (seed = seed * 1103515245 + 12345) % 26);
  }
  BitWriter first;
  PutTables(first);
  PutLiterals(first, one);
  BitWriter second;
  PutLiterals(second, two);
  PutFarMatch(second, 550'000);
  for (int i = 0; i < 20; ++i) second.Put(258, kMainBits);  // the same match again

  Rar29Decoder decoder;
  CollectingSink a, b;
  MemorySource firstSource(first.Bytes()), secondSource(second.Bytes());
  constexpr std::uint32_t kLargeDictionary = 4 << 20;
  ASSERT_EQ(decoder.Decode(firstSource, a, one.size(), kLargeDictionary, false), DecodeResult::Ok);
  ASSERT_EQ(decoder.Decode(secondSource, b, two.size() + 105, kLargeDictionary, true),
            DecodeResult::Ok);
  EXPECT_TRUE(b.Text() == two + one.substr(50'000, 105));
}

TEST(Rar29Stream, ReadsNewTablesInTheNextSolidFileWhenTheEndMarkerAsksForThem) {
  BitWriter first;
  PutTables(first);
  PutLiterals(first, "xy");
  PutEndOfData(first, /*newTableNext=*/true);
  BitWriter second;
  PutTables(second);
  PutLiterals(second, "z");
  second.Put(263, kMainBits);  // distance 3 reaches into the first file: "xy"
  second.Put(2, 2);

  Rar29Decoder decoder;
  CollectingSink one, two;
  ASSERT_EQ(DecodeInto(decoder, first, one, 2), DecodeResult::Ok);
  EXPECT_EQ(one.Text(), "xy");
  ASSERT_EQ(DecodeInto(decoder, second, two, 3, true), DecodeResult::Ok);
  EXPECT_EQ(two.Text(), "zxy");
}

TEST(Rar29Stream, FailsCleanlyOnDamagedOrShortStreams) {
  struct Case {
    const char* what;
    BitWriter stream;
    std::uint64_t size;
    DecodeResult expected;
  };
  std::vector<Case> cases;
  {
    BitWriter w;  // the stream ends before the file's size is reached
    PutTables(w);
    PutSampleSymbols(w);
    cases.push_back({"truncated", w, kSampleText.size() + 5, DecodeResult::BadData});
  }
  {
    BitWriter w;  // the end marker comes before the file's size
    PutTables(w);
    PutSampleSymbols(w);
    PutEndOfData(w, false);
    cases.push_back({"early end marker", w, kSampleText.size() + 1, DecodeResult::BadData});
  }
  {
    BitWriter w;  // twenty 1-bit pre-codes over-subscribe the code space
    w.Put(0, 2);
    for (int i = 0; i < 20; ++i) w.Put(1, 4);
    w.Put(0, 32);
    cases.push_back({"over-subscribed pre-code", w, 10, DecodeResult::BadData});
  }
  {
    BitWriter w;  // "repeat the previous length" with no previous length
    w.Put(0, 2);
    for (int i = 0; i < 20; ++i) w.Put(5, 4);
    w.Put(16, 5);
    w.Put(0, 32);
    cases.push_back({"repeat before the first length", w, 10, DecodeResult::BadData});
  }
  {
    BitWriter w;  // a repeated distance before any match was made
    PutTables(w);
    w.Put(259, kMainBits);
    w.Put(0, kRepeatBits);
    cases.push_back({"repeat of no distance", w, 2, DecodeResult::BadData});
  }
  {
    BitWriter w;  // a PPMd block of order 1
    w.Put(1, 1);
    w.Put(0x20, 7);
    w.Put(0, 8);
    w.Put(0, 32);
    cases.push_back({"PPMd order 1", w, 10, DecodeResult::BadData});
  }
  {
    BitWriter w;  // a PPMd block that continues a model that does not exist
    w.Put(1, 1);
    w.Put(0, 7);
    w.Put(0, 32);
    cases.push_back({"PPMd without a model", w, 10, DecodeResult::BadData});
  }
  {
    BitWriter w;  // a filter whose program is not a standard one
    PutTables(w);
    w.Put(257, kMainBits);
    w.Put(0x80 | 0x20 | 0x05, 8);  // new number, length given; a 6-byte body follows
    w.Put(0b00'0001, 6);           // program 1 - 1 = 0: new
    w.Put(0b00'0000, 6);           // block start
    w.Put(0b00'0100, 6);           // block length 4
    w.Put(0b00'0011, 6);           // 3 bytes of code, the first the XOR of the others
    w.Put(0x03, 8);
    w.Put(0x01, 8);
    w.Put(0x02, 8);
    w.Put(0, 32);
    cases.push_back({"unknown filter program", w, 10, DecodeResult::Unsupported});
  }
  for (const Case& c : cases) {
    Rar29Decoder decoder;
    CollectingSink sink;
    EXPECT_EQ(DecodeInto(decoder, c.stream, sink, c.size), c.expected) << c.what;
  }
}

TEST(Rar29Stream, ASolidFileAfterAFailedOneFailsAndAFirstOneStartsTheStream) {
  BitWriter w;
  PutTables(w);
  PutLiterals(w, "abc");
  // Only stored files came before: nothing to continue, so the stream starts here.
  Rar29Decoder fresh;
  CollectingSink first;
  EXPECT_EQ(DecodeInto(fresh, w, first, 3, /*solid=*/true), DecodeResult::Ok);
  EXPECT_EQ(first.Text(), "abc");

  // After a failed file the history is gone, so the next solid file fails too.
  Rar29Decoder decoder;
  CollectingSink sink;
  ASSERT_EQ(DecodeInto(decoder, w, sink, 5), DecodeResult::BadData);
  EXPECT_EQ(DecodeInto(decoder, w, sink, 3, true), DecodeResult::BadData);
  // A non-solid file starts over.
  CollectingSink again;
  EXPECT_EQ(DecodeInto(decoder, w, again, 3), DecodeResult::Ok);
  EXPECT_EQ(again.Text(), "abc");
}

TEST(Rar29Stream, ReportsTheSinksStopAndTheSourcesReadError) {
  BitWriter w;
  PutTables(w);
  PutSampleSymbols(w);
  Rar29Decoder decoder;
  CollectingSink stopping(1);
  EXPECT_EQ(DecodeInto(decoder, w, stopping, kSampleText.size()), DecodeResult::SinkStopped);

  MemorySource failing(w.Bytes(), 1 << 16, /*failAtEnd=*/true);
  CollectingSink sink;
  EXPECT_EQ(decoder.Decode(failing, sink, kSampleText.size() + 10, kDictionary, false),
            DecodeResult::ReadError);
}

TEST(Rar29Stream, AnEmptyFileProducesNothingWhateverItsBytes) {
  BitWriter garbage;
  garbage.Put(0xFFFFFFFF, 32);
  Rar29Decoder decoder;
  CollectingSink sink;
  EXPECT_EQ(DecodeInto(decoder, garbage, sink, 0), DecodeResult::Ok);
  EXPECT_TRUE(sink.bytes.empty());
}

TEST(Rar29Stream, AnEmptyFilesPpmdBlockIsNotCarriedIntoTheNextSolidFile) {
  BitWriter ppmd;  // a new order-6 model of 1 MB and the range decoder's first bytes
  ppmd.Put(1, 1);
  ppmd.Put(0x20 | 5, 7);
  ppmd.Put(0, 8);
  ppmd.Put(0x12345678, 32);
  BitWriter lz;
  PutTables(lz);
  PutLiterals(lz, "ok");

  Rar29Decoder decoder;
  CollectingSink empty, next;
  ASSERT_EQ(DecodeInto(decoder, ppmd, empty, 0), DecodeResult::Ok);
  ASSERT_EQ(DecodeInto(decoder, lz, next, 2, /*solid=*/true), DecodeResult::Ok);
  EXPECT_EQ(next.Text(), "ok");
}

}  // namespace
