// The RAR 5 decoder on streams built here: every kind of symbol, slot and block layout, the
// table read's edge cases, filters, sizes, solid streams and the window's memory.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "MemoryStreams.h"
#include "Rar5Stream.h"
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

Decoded Decode(Rar50Decoder& decoder, const std::vector<std::uint8_t>& stream,
               FileParameters file, std::size_t chunk = 1 << 16) {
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
  w.Match(4097 + 3, 0x40001);  // the longest length slot's end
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
  FileParameters file{.unpackedSize = w.expected().size(), .dictionarySize = std::uint64_t{1} << 36};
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

}  // namespace
}  // namespace rar5_test
