// The RAR 5 decoder on streams built here: every kind of symbol, slot and block layout, the
// table read's edge cases, filters, sizes, solid streams and the window's memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "HandMadeStream.h"
#include "MemoryStreams.h"
#include "decode/rar50/Filters.h"
#include "decode/rar50/Rar50Decoder.h"

namespace rar5_test {
namespace {

using unrar::rar5::DecodeResult;
using unrar::rar5::FileParameters;
using unrar::rar5::Rar50Decoder;

struct Decoded {
  DecodeResult result;
  std::vector<std::uint8_t> bytes;
};

Decoded Decode(Rar50Decoder& decoder, const std::vector<std::uint8_t>& stream, FileParameters file,
               std::size_t chunk = 1 << 16) {
  rar4_test::MemorySource source(stream, chunk);
  rar4_test::CollectingSink sink;
  const DecodeResult result = decoder.Decode(source, sink, file);
  return {result, sink.bytes};
}

Decoded Decode(const std::vector<std::uint8_t>& stream, std::uint64_t size,
               std::size_t chunk = 1 << 16) {
  Rar50Decoder decoder;
  return Decode(decoder, stream, {.unpackedSize = size, .dictionarySize = 1 << 22}, chunk);
}

// Literals, new matches of every kind of distance slot (the short ones, those with extra
// bits only, those with the low bits coded apart) and each length bonus, the four repeat
// distances and the last length, over three blocks of which the third brings new tables.
// With `last` the stream ends there; otherwise a fourth block is open.
void WriteEveryOperation(StreamWriter& w, bool last) {
  w.Literals("abcdefghijklmnopqrstuvwxyz0123456789");
  for (const std::uint64_t distance : {1, 2, 3, 4, 5, 7, 8, 12, 17, 30, 33, 200}) {
    w.Match(static_cast<std::uint32_t>(3 + distance % 5), distance);
    w.Literal(static_cast<std::uint8_t>(distance));
  }
  for (int i = 0; i < 300; ++i) w.Literal(static_cast<std::uint8_t>(i * 7));
  w.Match(20, 0x101);  // one bonus byte
  w.EndBlock(false);
  for (int i = 0; i < 9000; ++i) w.Literal(static_cast<std::uint8_t>(i * 13 + i / 256));
  w.Match(40, 0x2001);  // two
  w.Repeat(1, 9);
  w.Repeat(3, 300);
  w.Repeat(2, 4097);
  w.Repeat(0, 2);
  w.RepeatLast();
  w.EndBlock(false, true);
  w.Match(100, w.expected().size() - 5);  // three, from near the first byte
  w.Match(4097 + 3, 0x40001);             // the longest length slot's end
  w.RepeatLast();
  w.Literals("end");
  w.EndBlock(last);
}

TEST(DecoderStreamTest, EveryOperationDecodesAsTheFormatDefinesIt) {
  StreamWriter w;
  for (int i = 0; i < 0x40010; ++i) w.Literal(static_cast<std::uint8_t>(i ^ (i >> 9)));
  WriteEveryOperation(w, true);
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 16}) {
    const Decoded d = Decode(w.stream(), w.expected().size(), chunk);
    EXPECT_EQ(d.result, DecodeResult::Ok) << chunk;
    EXPECT_EQ(d.bytes, w.expected()) << chunk;
  }
}

TEST(DecoderStreamTest, WideDistanceAlphabetReads446LengthsAndTheSlotsAbove63) {
  StreamWriter w(TableLengths{.distanceSymbols = 80});
  WriteEveryOperation(w, false);
  // Slots 64 and above reach beyond 4 GB: here before the stream's first byte, zeros.
  w.Match(6, (std::uint64_t{1} << 33) + 12345);
  w.Match(5, (std::uint64_t{3} << 38) + 77);
  w.Literals("!");
  w.EndBlock(true);
  Rar50Decoder decoder;
  FileParameters file{.unpackedSize = w.expected().size(),
                      .dictionarySize = std::uint64_t{1} << 36};
  file.wideDistances = true;
  const Decoded wide = Decode(decoder, w.stream(), file);
  EXPECT_EQ(wide.result, DecodeResult::Ok);
  EXPECT_EQ(wide.bytes, w.expected());
  // Read with 64 distance slots, the table ends 16 lengths early and the codes come out wrong.
  file.wideDistances = false;
  const Decoded narrow = Decode(decoder, w.stream(), file);
  EXPECT_FALSE(narrow.result == DecodeResult::Ok && narrow.bytes == w.expected());
}

// Table reads written symbol by symbol: the pre-code lengths as 4-bit fields, then pre-code
// symbols with their extra bits.
struct TableCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, int>> precodeFields;  // value, bits
  std::vector<std::uint8_t> precodeLengths;                  // what those fields give
  std::vector<std::pair<int, std::uint32_t>> symbols;        // pre-code symbol, extra bits
  bool valid;
};

std::vector<std::pair<std::uint32_t, int>> Fields(std::initializer_list<std::uint32_t> values) {
  std::vector<std::pair<std::uint32_t, int>> fields;
  for (const std::uint32_t v : values) fields.emplace_back(v, 4);
  return fields;
}

using Symbols = std::vector<std::pair<int, std::uint32_t>>;

// The lengths of the 64-slot table, `main` for the 306 main symbols, 6 for the distance, 4 for
// the low distance and 6 for the length codes: each length a symbol of its own, or with
// `runs` the main lengths as one length and 17-repeats of it.
Symbols TableSymbols(int main, bool runs) {
  Symbols symbols;
  symbols.emplace_back(main, 0);
  for (int left = 305; left > 0;) {
    const int run = runs ? std::min(left, 138) : 1;
    if (run >= 11) {
      symbols.emplace_back(17, static_cast<std::uint32_t>(run - 11));
    } else {
      symbols.insert(symbols.end(), static_cast<std::size_t>(run), {main, 0});
    }
    left -= run;
  }
  symbols.insert(symbols.end(), 64, {6, 0});
  symbols.insert(symbols.end(), 16, {4, 0});
  symbols.insert(symbols.end(), 44, {6, 0});
  return symbols;
}

std::vector<std::uint8_t> TableBlock(const TableCase& c, bool cutShort) {
  BitWriter bits;
  for (const auto& [value, count] : c.precodeFields) bits.Put(value, count);
  const CanonicalCode precode(c.precodeLengths);
  for (const auto& [symbol, extra] : c.symbols) {
    precode.Put(bits, static_cast<std::size_t>(symbol));
    if (symbol == 16 || symbol == 18) bits.Put(extra, 3);
    if (symbol == 17 || symbol == 19) bits.Put(extra, 7);
  }
  // One literal 'A': main symbol 65 of a code where all have 9 bits.
  CanonicalCode(std::vector<std::uint8_t>(306, 9)).Put(bits, 'A');
  auto data = bits.Bytes();
  std::uint64_t used = bits.BitCount();
  if (cutShort) {
    data.resize(data.size() / 2);
    used = data.size() * 8;
  }
  return Block(data, used, true, true);
}

TEST(DecoderStreamTest, TableReadEdgeCases) {
  const auto all5 = Fields({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  const std::vector<std::uint8_t> all5Lengths(20, 5);
  // Ten lengths, then 15 and 8: ten zeros.
  const auto firstTen = Fields({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 15, 8});
  std::vector<std::uint8_t> firstTenLengths(20, 0);
  std::fill_n(firstTenLengths.begin(), 10, 5);
  // 15 then 0: the length 15, for symbol 19, which then writes the low distance code's zeros.
  auto long19 = Fields({5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 15, 0});
  std::vector<std::uint8_t> long19Lengths(20, 5);
  long19Lengths[19] = 15;
  Symbols viaLong19 = TableSymbols(9, true);
  const auto lowAt = viaLong19.end() - 44 - 16;
  viaLong19.insert(viaLong19.erase(lowAt, lowAt + 16), {19, 5});
  // The length code's last 43 lengths as a repeat of 11 + 127 that the table's end cuts.
  Symbols pastTheEnd = TableSymbols(9, true);
  pastTheEnd.resize(pastTheEnd.size() - 43);
  pastTheEnd.emplace_back(17, 127);
  Symbols repeatFirst = TableSymbols(9, true);
  repeatFirst.insert(repeatFirst.begin(), {16, 0});

  const TableCase cases[] = {
      {"plain", all5, all5Lengths, TableSymbols(9, true), true},
      {"a zero run in the pre-code", firstTen, firstTenLengths, TableSymbols(9, false), true},
      {"15 then 0 is the length 15", long19, long19Lengths, viaLong19, true},
      {"a run past the last length stops there", all5, all5Lengths, pastTheEnd, true},
      {"a repeat with nothing before it", all5, all5Lengths, repeatFirst, false},
      {"an over-subscribed main code", all5, all5Lengths, TableSymbols(8, true), false},
  };
  for (const TableCase& c : cases) {
    const Decoded d = Decode(TableBlock(c, false), 1);
    if (c.valid) {
      EXPECT_EQ(d.result, DecodeResult::Ok) << c.name;
      EXPECT_EQ(d.bytes, std::vector<std::uint8_t>{'A'}) << c.name;
    } else {
      EXPECT_EQ(d.result, DecodeResult::BadData) << c.name;
    }
    EXPECT_EQ(Decode(TableBlock(c, true), 1).result, DecodeResult::BadData) << c.name << ", cut";
  }
}

// The filters as the format defines them, written out apart from the decoder's code.
std::vector<std::uint8_t> DeltaOf(const std::vector<std::uint8_t>& in, int channels) {
  std::vector<std::uint8_t> out(in.size());
  std::size_t k = 0;
  for (int c = 0; c < channels; ++c) {
    std::uint8_t previous = 0;
    for (std::size_t j = static_cast<std::size_t>(c); j < in.size();
         j += static_cast<std::size_t>(channels)) {
      previous = static_cast<std::uint8_t>(previous - in[k++]);
      out[j] = previous;
    }
  }
  return out;
}

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
void PutLe32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void UndoE8Reference(std::vector<std::uint8_t>& b, std::uint64_t position, bool e9) {
  for (std::size_t i = 0; i + 4 < b.size();) {
    const std::uint8_t op = b[i++];
    if (op != 0xE8 && !(e9 && op == 0xE9)) continue;
    const auto offset = static_cast<std::uint32_t>((position + i) % 0x1000000);
    const std::uint32_t a = Le32(&b[i]);
    if (a >= 0x80000000u) {
      if (a + offset < 0x80000000u) PutLe32(&b[i], a + 0x1000000);
    } else if (a < 0x1000000) {
      PutLe32(&b[i], a - offset);
    }
    i += 4;
  }
}

void UndoArmReference(std::vector<std::uint8_t>& b, std::uint64_t position) {
  for (std::size_t i = 0; i + 3 < b.size(); i += 4) {
    if (b[i + 3] != 0xEB) continue;
    const std::uint32_t v =
        (b[i] | b[i + 1] << 8 | b[i + 2] << 16) - static_cast<std::uint32_t>((position + i) / 4);
    for (int k = 0; k < 3; ++k)
      b[i + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
  }
}

// x86 and ARM code of a sort: calls and branches with targets near and far, either sign.
std::vector<std::uint8_t> CodeBytes(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::uint32_t r = seed >> 16;
    bytes[i] = r % 5 == 0    ? 0xE8
               : r % 7 == 0  ? 0xE9
               : r % 11 == 0 ? 0xEB
               : r % 3 == 0  ? 0xFF
                             : static_cast<std::uint8_t>(r);
  }
  return bytes;
}

TEST(DecoderStreamTest, FiltersUndoTheirTransformOverRangesThatSpanBlocks) {
  struct Case {
    const char* name;
    int type;
    int channels;
  };
  for (const Case c :
       {Case{"DELTA", 0, 3}, Case{"E8", 1, 0}, Case{"E8E9", 2, 0}, Case{"ARM", 3, 0}}) {
    StreamWriter w;
    w.Literals("head");
    const std::vector<std::uint8_t> raw = CodeBytes(6000, 7);
    // The range starts 10 bytes on and covers 5000 bytes; a second one follows it.
    w.Filter(10, 5000, c.type, c.channels);
    for (std::size_t i = 0; i < 3000; ++i) w.Literal(raw[i]);
    w.EndBlock(false);
    w.Filter(5014 - 3004, 900, c.type, c.channels);
    for (std::size_t i = 3000; i < raw.size(); ++i) w.Literal(raw[i]);
    w.EndBlock(true);
    std::vector<std::uint8_t> expected = w.expected();
    for (const auto& [start, length] : {std::pair{14, 5000}, std::pair{5014, 900}}) {
      std::vector<std::uint8_t> range(expected.begin() + start, expected.begin() + start + length);
      if (c.type == 0) range = DeltaOf(range, c.channels);
      if (c.type == 1 || c.type == 2)
        UndoE8Reference(range, static_cast<std::uint64_t>(start), c.type == 2);
      if (c.type == 3) UndoArmReference(range, static_cast<std::uint64_t>(start));
      std::copy(range.begin(), range.end(), expected.begin() + start);
    }
    const Decoded d = Decode(w.stream(), expected.size());
    EXPECT_EQ(d.result, DecodeResult::Ok) << c.name;
    EXPECT_EQ(d.bytes, expected) << c.name;
  }
}

TEST(DecoderStreamTest, E8PositionsWrapAt16MB) {
  // A range that lies across the 16 MB mark: the addresses there are taken against the
  // position modulo 2^24.
  std::vector<std::uint8_t> block(64, 0x90);
  const std::uint64_t position = 0x1000000 - 24;
  for (const std::size_t at : {std::size_t{8}, std::size_t{20}, std::size_t{30}, std::size_t{40}})
    block[at] = 0xE8;
  PutLe32(&block[9], 0x00000100);   // below the mark: 0x100 - 0xFFFFF1
  PutLe32(&block[21], 0x00000100);  // across it: 0x100 - 0xFFFFFD
  PutLe32(&block[31], 0x00000010);  // past it: 0x10 - 7
  PutLe32(&block[41], 0xFFFFFFF0);  // negative, past the mark: +0x1000000 once the sum is >= 0
  std::vector<std::uint8_t> expected = block;
  UndoE8Reference(expected, position, false);
  EXPECT_EQ(Le32(&expected[31]), 0x10u - 7);
  EXPECT_EQ(Le32(&expected[41]), 0xFFFFFFF0u + 0x1000000);
  unrar::rar5::Filter filter{.length = 64, .type = unrar::rar5::FilterType::E8};
  std::vector<std::uint8_t> scratch;
  unrar::rar5::UndoFilter(filter, block, position, scratch);
  EXPECT_EQ(block, expected);
}

TEST(DecoderStreamTest, ArmBranchTargetsBecomeRelative) {
  std::vector<std::uint8_t> code = {0x10, 0x00, 0x00, 0xEB, 0x01, 0x02, 0x03,
                                    0x04, 0x00, 0x00, 0x00, 0xEB, 0xAA, 0xBB};
  unrar::rar5::UndoArm(code, 0x40);
  // At 0x40: 0x10 - 0x10; at 0x48: 0 - 0x12 (mod 2^24); the tail too short to be one.
  EXPECT_EQ(code, (std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0xEB, 0x01, 0x02, 0x03, 0x04, 0xEE,
                                             0xFF, 0xFF, 0xEB, 0xAA, 0xBB}));
}

TEST(DecoderStreamTest, DamagedFilterRecordsAreBadData) {
  struct Case {
    const char* name;
    std::uint32_t start, length;
    int type;
  };
  for (const Case c : {Case{"unknown type", 0, 100, 4}, Case{"too short", 0, 3, 1},
                       Case{"too long", 0, 0x400001, 1}}) {
    StreamWriter w;
    w.Filter(c.start, c.length, c.type);
    w.Literals("some bytes to filter");
    w.EndBlock(true);
    EXPECT_EQ(Decode(w.stream(), w.expected().size()).result, DecodeResult::BadData) << c.name;
  }
  // A range that begins inside the one before.
  StreamWriter w;
  w.Filter(0, 100, 1);
  w.Filter(50, 100, 1);
  w.Literals(std::string(200, 'x'));
  w.EndBlock(true);
  EXPECT_EQ(Decode(w.stream(), 200).result, DecodeResult::BadData);
}

TEST(DecoderStreamTest, SizesAndTheEndOfData) {
  StreamWriter w;
  w.Literals("twelve bytes");
  w.EndBlock(false);
  w.Match(30, 12);
  w.EndBlock(true);
  Rar50Decoder decoder;
  const Decoded unknown =
      Decode(decoder, w.stream(), {.sizeKnown = false, .dictionarySize = 1 << 20});
  EXPECT_EQ(unknown.result, DecodeResult::Ok);
  EXPECT_EQ(unknown.bytes, w.expected());
  for (const std::uint64_t wrong : {41, 43, 1000}) {
    EXPECT_EQ(Decode(w.stream(), wrong).result, DecodeResult::BadData) << wrong;
  }
  // Cut anywhere: never Ok.
  for (std::size_t cut = 0; cut < w.stream().size(); ++cut) {
    const std::vector<std::uint8_t> head(w.stream().begin(),
                                         w.stream().begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(Decode(head, 42).result, DecodeResult::BadData) << cut;
  }
  // An empty file may have no data at all.
  EXPECT_EQ(Decode({}, 0).result, DecodeResult::Ok);
  // A block whose check byte does not match.
  auto damaged = w.stream();
  damaged[1] ^= 1;
  EXPECT_EQ(Decode(damaged, 42).result, DecodeResult::BadData);
}

TEST(DecoderStreamTest, SolidFilesContinueTheStreamUntilOneFails) {
  StreamWriter first;
  for (int i = 0; i < 5000; ++i) first.Literal(static_cast<std::uint8_t>(i * 31 + i / 100));
  first.EndBlock(true);
  Rar50Decoder decoder;
  const FileParameters firstFile{.unpackedSize = 5000, .dictionarySize = 1 << 20};
  ASSERT_EQ(Decode(decoder, first.stream(), firstFile).result, DecodeResult::Ok);
  // The second file keeps the first's tables (its block has none) and reaches into its data.
  StreamWriter continued = first;
  continued.NextFile(false);
  continued.Match(4000, 4321);
  continued.Repeat(0, 100);
  continued.EndBlock(true);
  std::vector<std::uint8_t> secondBytes(continued.expected().begin() + 5000,
                                        continued.expected().end());
  FileParameters solid{
      .unpackedSize = secondBytes.size(), .dictionarySize = 1 << 20, .solid = true};
  const Decoded d = Decode(decoder, continued.stream(), solid);
  EXPECT_EQ(d.result, DecodeResult::Ok);
  EXPECT_EQ(d.bytes, secondBytes);
  // Not solid: the same data has no tables to decode with.
  EXPECT_EQ(Decode(decoder, continued.stream(),
                   {.unpackedSize = secondBytes.size(), .dictionarySize = 1 << 20})
                .result,
            DecodeResult::BadData);
  // After a failure, a solid file has no history to continue.
  EXPECT_EQ(Decode(decoder, continued.stream(), solid).result, DecodeResult::BadData);
}

// Runs `check` in a child process limited to `megabytes` of address space.
bool WithAddressSpace(std::uint64_t megabytes, const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limit{megabytes << 20, megabytes << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

TEST(DecoderStreamTest, TheWindowIsSizedByWhatTheStreamNeeds) {
  StreamWriter w;
  w.Literals("a small file with a huge dictionary");
  w.Match(1000, 7);
  w.EndBlock(true);
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
#endif
  EXPECT_TRUE(WithAddressSpace(1024, [&] {
    Rar50Decoder decoder;
    const Decoded d =
        Decode(decoder, w.stream(),
               {.unpackedSize = w.expected().size(), .dictionarySize = std::uint64_t{1} << 32});
    // Of unknown size, the stream may use all of a 64 GB dictionary: more than the machine
    // gives.
    const Decoded unknown =
        Decode(decoder, w.stream(), {.sizeKnown = false, .dictionarySize = std::uint64_t{1} << 36});
    return d.result == DecodeResult::Ok && d.bytes == w.expected() &&
           unknown.result == DecodeResult::NoMemory;
  }));
}

}  // namespace
}  // namespace rar5_test
