// Our decoder on PPMd streams from mkrar's encoder (which drives the same model): round trips
// over orders, memory sizes, escape bytes and block switches; solid files that go on with the
// model or start a new one; and what a file's end marks may or may not hold. The encoder
// itself is checked against the archiver: it packs a fixture's file as the archiver did.
#include <gtest/gtest.h>

#include <string>

#include "ArchiveRun.h"
#include "FixtureRepacking.h"
#include "MemoryStreams.h"
#include "PpmdStream.h"
#include "SyntheticData.h"
#include "decode/rar29/Rar29Decoder.h"

namespace {

using mkrar::compress::PpmdSettings;
using mkrar::compress::PpmdStream;
using rar4_test::CollectingSink;
using rar4_test::MemorySource;
using unrar::rar4::DecodeResult;
using unrar::rar4::Rar29Decoder;
namespace synthetic = mkrar::synthetic;

constexpr std::uint32_t kDictionary = 4 << 20;
// The LZ block that the encoder, as the archiver, writes after a file's ESC, 2.
constexpr std::size_t kEndingLzBlockSize = 8;

PpmdSettings Settings(unsigned order, unsigned memoryMb, std::uint8_t escape = 2,
                      std::size_t blockBytes = 0, bool newModelPerFile = false) {
  PpmdSettings settings;
  settings.order = order;
  settings.memoryMb = memoryMb;
  settings.escape = escape;
  settings.blockBytes = blockBytes;
  settings.newModelPerFile = newModelPerFile;
  return settings;
}

DecodeResult Decode(Rar29Decoder& decoder, const std::string& packed, std::size_t size,
                    std::string& out, bool solid) {
  MemorySource source(std::vector<std::uint8_t>(packed.begin(), packed.end()));
  CollectingSink sink;
  const DecodeResult result = decoder.Decode(source, sink, size, kDictionary, solid);
  out = sink.Text();
  return result;
}

std::string EscapeBytes(std::size_t size, std::uint8_t escape) {
  std::string bytes = synthetic::RandomBytes(size, 3);
  for (char& c : bytes) c = static_cast<char>(escape + static_cast<unsigned char>(c) % 3);
  return bytes;
}

TEST(PpmdEncoder, PacksAFixturesFileByteForByteAsTheArchiverDid) {
  // Its first file is PPMd of order 8 with 25 MiB, ended by ESC, 2 and the LZ end block.
  const std::string path = rar4_test::Fixture("rar4_compress_best.rar");
  REQUIRE_FIXTURE(path);
  const std::vector<std::uint8_t> archive = rar4_test::ReadFile(path);
  rar4_test::FirstEntry entry;
  ASSERT_TRUE(rar4_test::FindFirstEntry(archive, entry));
  const auto data = archive.begin() + static_cast<std::ptrdiff_t>(entry.data);
  const std::string theirs(data, data + static_cast<std::ptrdiff_t>(entry.dataSize));
  ASSERT_EQ(static_cast<std::uint8_t>(theirs[0]), 0xA7);  // a new model of order 7 + 1
  ASSERT_EQ(static_cast<std::uint8_t>(theirs[1]), 24);    // of 24 + 1 MiB

  constexpr std::size_t kSize = 20111;
  Rar29Decoder decoder;
  std::string file;
  ASSERT_EQ(Decode(decoder, theirs, kSize, file, false), DecodeResult::Ok);
  PpmdStream stream(Settings(8, 25));
  const std::string ours = stream.PackFile(file);
  EXPECT_EQ(ours.size(), theirs.size());
  EXPECT_TRUE(ours == theirs);
}

struct RoundTrip {
  const char* name;
  std::string (*input)();
  PpmdSettings settings;
};

void PrintTo(const RoundTrip& c, std::ostream* out) { *out << c.name; }

class PpmdRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PpmdRoundTrip, DecodesWhatTheEncoderPacked) {
  const std::string input = GetParam().input();
  PpmdStream stream(GetParam().settings);
  const std::string packed = stream.PackFile(input);
  Rar29Decoder decoder;
  std::string output;
  ASSERT_EQ(Decode(decoder, packed, input.size(), output, false), DecodeResult::Ok);
  EXPECT_TRUE(output == input) << output.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    Streams, PpmdRoundTrip,
    testing::Values(
        RoundTrip{"Text", [] { return synthetic::Text(100'000, 1); }, Settings(6, 16)},
        RoundTrip{"Binary", [] { return synthetic::RandomBytes(30'000, 2); }, Settings(4, 2)},
        RoundTrip{"EscapeBytes", [] { return EscapeBytes(20'000, 2); }, Settings(3, 1)},
        RoundTrip{"OwnEscapeByte", [] { return EscapeBytes(20'000, 0xC0); }, Settings(5, 1, 0xC0)},
        RoundTrip{"Order2", [] { return synthetic::Text(50'000, 4); }, Settings(2, 1)},
        RoundTrip{"Order64", [] { return synthetic::MixedData(200'000, 5); }, Settings(64, 16)},
        // The model fills its 1 MiB again and again: the allocator's rare paths and restarts.
        RoundTrip{"Order16InOneMegabyte", [] { return synthetic::MixedData(1 << 20, 6); },
                  Settings(16, 1)},
        RoundTrip{"BlocksOfOneModel", [] { return synthetic::Text(10'000, 7); },
                  Settings(6, 1, 2, 1'000)},
        RoundTrip{"EndsExactlyAtABlock", [] { return synthetic::Text(4'096, 8); },
                  Settings(6, 1, 2, 1'024)}),
    [](const testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

// Three files of one solid stream, the later ones repeating the first.
std::vector<std::string> SolidFiles() {
  const std::string shared = synthetic::Text(20'000, 10);
  return {shared + synthetic::Text(5'000, 11), synthetic::Text(3'000, 12) + shared,
          shared.substr(0, 7'000)};
}

TEST(PpmdSolidStream, LaterFilesGoOnWithTheModelOrStartANewOne) {
  for (const bool newModelPerFile : {false, true}) {
    SCOPED_TRACE(newModelPerFile ? "a new model per file" : "one model");
    PpmdStream stream(Settings(6, 4, 2, 0, newModelPerFile));
    Rar29Decoder decoder;
    bool solid = false;
    for (const std::string& file : SolidFiles()) {
      const std::string packed = stream.PackFile(file);
      // 0xA0: a PPMd block with a new model; 0x80 alone: one that goes on with the model.
      EXPECT_EQ(static_cast<std::uint8_t>(packed[0]) & 0xE0,
                !solid || newModelPerFile ? 0xA0 : 0x80);
      std::string output;
      ASSERT_EQ(Decode(decoder, packed, file.size(), output, solid), DecodeResult::Ok);
      EXPECT_TRUE(output == file);
      solid = true;
    }
  }
}

TEST(PpmdSolidStream, TheEndMarksMayBeMissingOrDifferentWithoutFailingAWholeFile) {
  const std::vector<std::string> files = SolidFiles();
  {
    SCOPED_TRACE("no LZ block after ESC, 2: the model is in step all the same");
    PpmdStream stream(Settings(6, 4));
    Rar29Decoder decoder;
    std::string first = stream.PackFile(files[0]);
    first.resize(first.size() - kEndingLzBlockSize);
    std::string output;
    ASSERT_EQ(Decode(decoder, first, files[0].size(), output, false), DecodeResult::Ok);
    ASSERT_EQ(Decode(decoder, stream.PackFile(files[1]), files[1].size(), output, true),
              DecodeResult::Ok);
    EXPECT_TRUE(output == files[1]);
  }
  {
    SCOPED_TRACE("a file one byte short of its data: no ESC, 2 where it ends");
    PpmdStream stream(Settings(6, 4));
    Rar29Decoder decoder;
    std::string output;
    ASSERT_EQ(Decode(decoder, stream.PackFile(files[0]), files[0].size() - 1, output, false),
              DecodeResult::Ok);
    EXPECT_TRUE(output == files[0].substr(0, files[0].size() - 1));
    // The model is not where the writer's is: a file that goes on with it fails, and one that
    // starts a new model decodes.
    EXPECT_EQ(Decode(decoder, stream.PackFile(files[1]), files[1].size(), output, true),
              DecodeResult::BadData);
    Rar29Decoder fresh;
    PpmdStream resetting(Settings(6, 4, 2, 0, true));
    ASSERT_EQ(Decode(fresh, resetting.PackFile(files[0]), files[0].size() - 1, output, false),
              DecodeResult::Ok);
    ASSERT_EQ(Decode(fresh, resetting.PackFile(files[1]), files[1].size(), output, true),
              DecodeResult::Ok);
    EXPECT_TRUE(output == files[1]);
  }
}

}  // namespace
