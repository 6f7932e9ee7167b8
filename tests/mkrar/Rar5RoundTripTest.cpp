// RAR 5 archives that mkrar compresses come out of our library (libunrar) equal to their
// input, and where libarchive can read them too (algorithm version 0, a dictionary of at most
// 64 MiB) out of libarchive as well: an independent decoder checks the writer, and the writer
// grounds the tests of ours. Encrypted archives and volume sets are checked by libarchive on
// their twin in one volume without a password, whose packed data is the same.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "ArchiveDecoders.h"
#include "Compress.h"
#include "SyntheticData.h"

namespace {

using mkrar::Method;
using mkrar::compress::FilterKind;
namespace synthetic = mkrar::synthetic;

constexpr std::uint64_t kLibarchiveLargestDictionary = 64 << 20;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

// Real English text: the system's licence texts in name order, repeated up to `size`;
// synthetic text where the system has none.
std::string RealText(std::size_t size) {
  const std::filesystem::path folder = "/usr/share/common-licenses";
  std::vector<std::filesystem::path> paths;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && !entry.is_symlink()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  std::string text;
  for (const auto& path : paths) text += ReadFile(path);
  if (text.empty()) return synthetic::Text(size, 31);
  std::string out;
  while (out.size() < size) out += text;
  out.resize(size);
  return out;
}

// Real x86-64 code: the C library this program runs with, mostly machine code (unlike a test
// program, whose debug information and sanitizer build vary).
std::string X86Code(std::size_t size) {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&std::fopen), &info) == 0 || info.dli_fname == nullptr)
    throw std::runtime_error("the C library's file is not known");
  std::string code = ReadFile(info.dli_fname);
  code.resize(std::min(code.size(), size));
  return code;
}

// Words of ARM code: every third one a BL (top byte 0xEB) to a handful of targets.
std::string ArmCode(std::size_t words) {
  std::string code;
  const std::string noise = synthetic::RandomBytes(words * 4, 33);
  for (std::size_t i = 0; i < words; ++i) {
    if (i % 3 == 0) {
      const auto target = static_cast<std::uint32_t>((0x4000 + 64 * (i % 7)) - i) & 0xFFFFFF;
      for (int k = 0; k < 3; ++k) code.push_back(static_cast<char>(target >> (8 * k)));
      code.push_back(static_cast<char>(0xEB));
    } else {
      code.append(noise, (i % 64) * 4, 4);  // a small vocabulary of other instructions
    }
  }
  return code;
}

mkrar::Compression Rar5(std::uint64_t dictionary = 4 << 20) {
  mkrar::Compression compression;
  compression.method = Method::Rar5;
  compression.dictionary = dictionary;
  return compression;
}

mkrar::Compression WithFilter(FilterKind kind, unsigned channels = 0) {
  mkrar::Compression compression = Rar5();
  compression.filter = {kind, channels};
  return compression;
}

struct Case {
  std::string name;
  std::function<std::vector<std::string>()> files;
  double maxRatio = 1.01;  // the first file's packed size over its size, at most
  mkrar::Compression compression = Rar5();
  std::uint64_t volumeSize = 0;
  std::string password{};
  bool encryptHeaders = false;
  // Where the first file's data area continues in the next volume, from its packed data.
  std::function<std::vector<std::uint64_t>(const mkrar::PackedData&)> breaks{};
};

std::vector<mkrar::Item> Items(const std::vector<std::string>& contents) {
  std::vector<mkrar::Item> items;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    mkrar::Item item;
    item.name = "file" + std::to_string(i) + ".bin";
    item.data = contents[i];
    items.push_back(item);
  }
  return items;
}

void ExpectFiles(const std::vector<mkrar_test::DecodedFile>& files,
                 const std::vector<std::string>& contents, const char* decoder) {
  ASSERT_EQ(files.size(), contents.size()) << decoder;
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(files[i].ok) << decoder << ", file " << i << ": code " << files[i].code << " "
                             << files[i].error;
    EXPECT_EQ(files[i].data.size(), contents[i].size()) << decoder << ", file " << i;
    EXPECT_TRUE(files[i].data == contents[i]) << decoder << ", file " << i;
  }
}

std::vector<Case> Cases() {
  auto one = [](std::function<std::string()> input) {
    return [input] { return std::vector<std::string>{input()}; };
  };
  auto smallBlocks = Rar5();
  smallBlocks.blockSymbols = 2048;
  auto solid = Rar5();
  solid.solid = true;
  auto solidE8 = WithFilter(FilterKind::E8);
  solidE8.solid = true;
  auto e8SmallestDictionary = WithFilter(FilterKind::E8);
  e8SmallestDictionary.dictionary = 128 << 10;
  auto rar7 = Rar5();
  rar7.rar7 = true;
  auto rar7Fraction = rar7;
  rar7Fraction.dictionary = 3 << 20;  // 2 MiB and 16/32 of it
  rar7Fraction.solid = true;
  const auto solidFiles = [] {
    const std::string text = RealText(200'000);
    // The last file repeats the first: only a stream that carries its window codes it as a
    // match into an earlier file.
    return std::vector<std::string>{text, synthetic::RandomBytes(50'000, 39), "", "q", text};
  };
  const auto textAndMixed = [] {
    return std::vector<std::string>{RealText(300'000), synthetic::MixedData(200'000, 40)};
  };
  const auto mixedAndText = [] {
    return std::vector<std::string>{synthetic::MixedData(300'000, 37), RealText(40'000)};
  };

  std::vector<Case> all = {
      {.name = "Text", .files = one([] { return RealText(1 << 20); }), .maxRatio = 0.45},
      {.name = "TextSmallestDictionary",
       .files = one([] { return RealText(600'000); }),
       .maxRatio = 0.45,
       .compression = Rar5(128 << 10)},
      {.name = "X86", .files = one([] { return X86Code(3 << 20); }), .maxRatio = 0.8},
      {.name = "X86E8",
       .files = one([] { return X86Code(3 << 20); }),
       .maxRatio = 0.8,
       .compression = WithFilter(FilterKind::E8)},
      {.name = "X86E8E9",
       .files = one([] { return X86Code(3 << 20); }),
       .maxRatio = 0.8,
       .compression = WithFilter(FilterKind::E8E9)},
      {.name = "X86E8SmallestDictionary",
       .files = one([] { return X86Code(1 << 20); }),
       .maxRatio = 0.9,
       .compression = e8SmallestDictionary},
      {.name = "Arm",
       .files = one([] { return ArmCode(100'000); }),
       .maxRatio = 0.6,
       .compression = WithFilter(FilterKind::Arm)},
      {.name = "Random", .files = one([] { return synthetic::RandomBytes(300'000, 34); })},
      {.name = "Zeros", .files = one([] { return std::string(3 << 20, '\0'); }), .maxRatio = 0.001},
      {.name = "Audio16StereoDelta",
       .files = one([] { return synthetic::Waveform16(150'000, 2, 35); }),
       .maxRatio = 0.85,
       .compression = WithFilter(FilterKind::Delta, 4)},
      {.name = "Audio8MonoDelta",
       .files = one([] { return synthetic::Waveform8(300'000, 1, 36); }),
       .maxRatio = 0.8,
       .compression = WithFilter(FilterKind::Delta, 1)},
      {.name = "EmptyAndOneByteFiles",
       .files =
           [] {
             return std::vector<std::string>{"", "Z", RealText(5000), ""};
           }},
      // Small blocks, and volumes that begin exactly where blocks begin.
      {.name = "SplitAtBlockBoundaries",
       .files = one([] { return synthetic::MixedData(400'000, 38); }),
       .maxRatio = 0.7,
       .compression = smallBlocks,
       .volumeSize = 1,
       .breaks =
           [](const mkrar::PackedData& packed) {
             const auto& ends = packed.blockEnds;
             return std::vector<std::uint64_t>{ends.at(0), ends.at(1), ends.at(4)};
           }},
      // A block that fills more than half of a 128 KiB window, split in its middle.
      {.name = "BlockOverHalfTheWindowSpansVolumes",
       .files = one([] { return RealText(800'000); }),
       .maxRatio = 0.5,
       .compression = Rar5(128 << 10),
       .volumeSize = 1,
       .breaks =
           [](const mkrar::PackedData& packed) {
             const auto& ends = packed.blockEnds;
             EXPECT_GE(ends.size(), 2u);
             return std::vector<std::uint64_t>{ends.at(0) / 2, ends.at(0) + 1,
                                               (ends.at(0) + ends.at(1)) / 2};
           }},
      {.name = "Solid", .files = solidFiles, .maxRatio = 0.45, .compression = solid},
      {.name = "SolidInVolumes",
       .files = solidFiles,
       .maxRatio = 0.45,
       .compression = solid,
       .volumeSize = 30'000},
      {.name = "SolidWithE8",
       .files =
           [] {
             const std::string code = X86Code(1 << 20);
             return std::vector<std::string>{code.substr(0, 600'000), code.substr(400'000),
                                             RealText(30'000)};
           },
       .maxRatio = 0.9,
       .compression = solidE8},
      {.name = "Password", .files = textAndMixed, .maxRatio = 0.45, .password = "pass word"},
      {.name = "PasswordSolid",
       .files = textAndMixed,
       .maxRatio = 0.45,
       .compression = solid,
       .password = "pass word"},
      {.name = "PasswordEncryptedHeadersVolumes",
       .files = textAndMixed,
       .maxRatio = 0.45,
       .compression = solid,
       .volumeSize = 25'000,
       .password = "pass word",
       .encryptHeaders = true},
      // RAR 7.0's algorithm version: only our decoder reads it.
      {.name = "Rar7",
       .files = one([] { return RealText(500'000); }),
       .maxRatio = 0.45,
       .compression = rar7},
      {.name = "Rar7FractionalDictionarySolidVolumes",
       .files =
           [] {
             return std::vector<std::string>{synthetic::MixedData(400'000, 41), RealText(100'000)};
           },
       .maxRatio = 0.7,
       .compression = rar7Fraction,
       .volumeSize = 50'000},
      // A dictionary far beyond the input: the window is sized by what the data needs.
      {.name = "Dictionary4GiB",
       .files = one([] { return synthetic::MixedData(300'000, 42); }),
       .maxRatio = 0.7,
       .compression = Rar5(std::uint64_t{4} << 30)},
  };
  // Volumes: blocks split anywhere, in small volumes across many.
  for (std::uint64_t size : {1'000u, 4'096u, 20'000u, 65'536u}) {
    all.push_back({.name = "Volumes" + std::to_string(size),
                   .files = mixedAndText,
                   .maxRatio = 0.7,
                   .volumeSize = size});
  }
  return all;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Rar5RoundTrip : public testing::TestWithParam<Case> {};

TEST_P(Rar5RoundTrip, OurDecoderAndLibarchiveGiveBackTheInput) {
  const Case& c = GetParam();
  const std::vector<std::string> contents = c.files();
  auto items = Items(contents);
  mkrar::Compress(items, c.compression);
  if (!contents[0].empty()) {
    ASSERT_TRUE(items[0].packed.has_value());
    EXPECT_LE(static_cast<double>(items[0].packed->bytes.size()),
              c.maxRatio * static_cast<double>(contents[0].size()) + 64)
        << "packed " << items[0].packed->bytes.size() << " of " << contents[0].size();
    if (c.breaks) items[0].volumeBreaks = c.breaks(*items[0].packed);
  }
  mkrar_test::TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  options.solidFlag = c.compression.solid;
  options.volumeSize = c.volumeSize;
  options.password = c.password;
  options.encryptHeaders = c.encryptHeaders;
  const bool multi = c.volumeSize > 0;
  const auto volumes =
      mkrar::WriteArchive(dir / (multi ? "set.part1.rar" : "test.rar"), items, options);
  if (multi) {
    EXPECT_GE(volumes.size(), 2u);
  }
  ExpectFiles(mkrar_test::DecodeWithLibunrar(volumes.front(), c.password), contents, "libunrar");

  if (c.compression.rar7 || c.compression.dictionary > kLibarchiveLargestDictionary) return;
  // libarchive reads the twin archive: the same packed data in one volume and in the clear.
  // (It has no RAR 5 decryption, and its own volume reading mis-reads a compressed block
  // header split across volumes and volumes that begin at a block.)
  std::vector<std::string> twin = volumes;
  if (multi || !c.password.empty()) {
    options.volumeSize = 0;
    options.password.clear();
    options.encryptHeaders = false;
    twin = mkrar::WriteArchive(dir / "twin.rar", items, options);
  }
  ExpectFiles(mkrar_test::DecodeWithLibarchive(twin), contents, "libarchive");
}

INSTANTIATE_TEST_SUITE_P(Inputs, Rar5RoundTrip, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Filters earn their place: each packs its kind of data smaller than no filter does.
TEST(Rar5Filters, EachPacksItsDataSmaller) {
  const struct {
    std::string data;
    mkrar::compress::Filter filter;
  } cases[] = {{X86Code(2 << 20), {FilterKind::E8, 0}},
               {X86Code(2 << 20), {FilterKind::E8E9, 0}},
               {ArmCode(100'000), {FilterKind::Arm, 0}},
               {synthetic::Waveform16(100'000, 2, 43), {FilterKind::Delta, 4}}};
  for (const auto& c : cases) {
    auto plain = Items({c.data});
    auto filtered = Items({c.data});
    mkrar::Compress(plain, Rar5());
    mkrar::Compress(filtered, WithFilter(c.filter.kind, c.filter.channels));
    EXPECT_LT(filtered[0].packed->bytes.size(), plain[0].packed->bytes.size())
        << "filter " << static_cast<unsigned>(c.filter.kind);
  }
}

TEST(Rar5Dictionary, TheSmallestFieldThatHoldsTheSize) {
  struct Expected {
    std::uint64_t bytes;
    bool version1;
    unsigned bits, fraction;
    std::uint64_t declared;
  };
  const Expected cases[] = {
      {1, false, 0, 0, 128 << 10},
      {128 << 10, false, 0, 0, 128 << 10},
      {(128 << 10) + 1, false, 1, 0, 256 << 10},
      {3 << 20, false, 5, 0, 4 << 20},
      {3 << 20, true, 4, 16, 3 << 20},
      {(2 << 20) + 1, true, 4, 1, (2 << 20) + (64 << 10)},
      {std::uint64_t{4} << 30, false, 15, 0, std::uint64_t{4} << 30},
      {std::uint64_t{6} << 30, true, 15, 16, std::uint64_t{6} << 30},
      {std::uint64_t{64} << 30, true, 19, 0, std::uint64_t{64} << 30},
  };
  for (const Expected& e : cases) {
    const mkrar::DictionaryField field = mkrar::Rar5Dictionary(e.bytes, e.version1);
    EXPECT_EQ(field.bits, e.bits) << e.bytes;
    EXPECT_EQ(field.fraction, e.fraction) << e.bytes;
    EXPECT_EQ(field.bytes, e.declared) << e.bytes;
  }
  EXPECT_THROW(mkrar::Rar5Dictionary((std::uint64_t{4} << 30) + 1, false), mkrar::WriteError);
  EXPECT_THROW(mkrar::Rar5Dictionary(std::uint64_t{2} << 40, true), mkrar::WriteError);
}

TEST(Rar5Options, FiltersAreParsedAndBadOptionsRefused) {
  EXPECT_EQ(mkrar::ParseFilter("e8").kind, FilterKind::E8);
  EXPECT_EQ(mkrar::ParseFilter("e8e9").kind, FilterKind::E8E9);
  EXPECT_EQ(mkrar::ParseFilter("arm").kind, FilterKind::Arm);
  EXPECT_EQ(mkrar::ParseFilter("delta:32").channels, 32u);
  for (const char* bad : {"delta:0", "delta:33", "delta:", "delta:2x", "e9", ""}) {
    EXPECT_THROW(mkrar::ParseFilter(bad), mkrar::WriteError) << bad;
  }
  auto items = Items({"data"});
  auto withAudio = Rar5();
  withAudio.audioChannels = 2;
  EXPECT_THROW(mkrar::Compress(items, withAudio), mkrar::WriteError);
  auto rar29WithFilter = WithFilter(FilterKind::E8);
  rar29WithFilter.method = Method::Rar29;
  EXPECT_THROW(mkrar::Compress(items, rar29WithFilter), mkrar::WriteError);
  EXPECT_EQ(mkrar::ParseMethod("rar5"), Method::Rar5);
}

// Matches further back than libarchive's largest window: a random megabyte, tens of
// megabytes of zeros, and the megabyte again, so the second copy is one match (the packed
// size shows it) that only a decoder with the whole declared window can follow.
class Rar5FarMatches : public testing::TestWithParam<std::uint64_t> {};

TEST_P(Rar5FarMatches, OurDecoderFollowsThem) {
  const std::string block = synthetic::RandomBytes(1 << 20, 44);
  std::string input = block;
  input.resize(input.size() + (69 << 20), '\0');
  input += block;
  auto items = Items({input});
  mkrar::Compress(items, Rar5(GetParam()));
  input.clear();
  input.shrink_to_fit();
  EXPECT_LT(items[0].packed->bytes.size(), block.size() + block.size() / 10);
  mkrar_test::TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  const auto volumes = mkrar::WriteArchive(dir / "far.rar", items, options);
  const auto files = mkrar_test::DecodeWithLibunrar(volumes.front());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].ok) << "code " << files[0].code;
  EXPECT_TRUE(files[0].data == items[0].data);
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, Rar5FarMatches,
                         testing::Values(std::uint64_t{128} << 20, std::uint64_t{1} << 30),
                         [](const testing::TestParamInfo<std::uint64_t>& info) {
                           return std::to_string(info.param >> 20) + "MiB";
                         });

}  // namespace
