// Each input, compressed by mkrar into a one-file archive, comes out of libunarr and of our
// decoders (through libunrar) equal to itself; compressible inputs also come out smaller.
// Solid archives whose files switch between LZ and PPMd, and go on with a PPMd model or start
// a new one, come out whole from both.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "ArchiveDecoders.h"
#include "Compress.h"
#include "SyntheticData.h"

namespace {

using mkrar::Method;
using mkrar::compress::PpmdSettings;
namespace synthetic = mkrar::synthetic;

struct Case {
  std::string name;
  std::function<std::string()> input;
  Method method;
  unsigned audioChannels;
  double maxRatio;  // packed size over input size, at most
  std::optional<PpmdSettings> ppmd = std::nullopt;
};

// Bytes of which a quarter are the escape byte 2.
std::string EscapeBytes(std::size_t size) {
  std::string bytes = synthetic::RandomBytes(size, 7);
  for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) % 4);
  return bytes;
}

PpmdSettings Ppmd(unsigned order, unsigned memoryMb, std::uint8_t escape = 2,
                  std::size_t blockBytes = 0) {
  PpmdSettings settings;
  settings.order = order;
  settings.memoryMb = memoryMb;
  settings.escape = escape;
  settings.blockBytes = blockBytes;
  return settings;
}

// After 300,000 times 'a' come 2000 runs whose lengths cycle through 1 to 70 and whose letters
// cycle through x, y, z. Neighbouring runs differ in letter, so they never merge.
std::string Runs() {
  std::string runs(300'000, 'a');
  for (int i = 0; i < 2000; ++i) runs.append(static_cast<std::size_t>(1 + i % 70), "xyz"[i % 3]);
  return runs;
}

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> all;
    const std::pair<Method, const char*> methods[] = {{Method::Rar20, "Rar20"},
                                                      {Method::Rar29, "Rar29"}};
    for (const auto& [method, prefix] : methods) {
      auto add = [&](const char* name, std::function<std::string()> input, double maxRatio) {
        all.push_back({std::string(prefix) + name, std::move(input), method, 0, maxRatio});
      };
      add(
          "Text", [] { return synthetic::Text(200'000, 1); }, 0.4);
      add(
          "RandomBytes", [] { return synthetic::RandomBytes(100'000, 2); }, 1.01);
      add("LongRuns", Runs, 0.02);
      add(
          "Empty", [] { return std::string(); }, 1);
      add(
          "OneByte", [] { return std::string("Z"); }, 1);
      add(
          "Mixed5MB", [] { return synthetic::MixedData(5 << 20, 3); }, 0.6);
    }
    // Multimedia mode: one predictor per channel of interleaved bytes.
    all.push_back({"Rar20AudioStereo16", [] { return synthetic::Waveform16(60'000, 2, 4); },
                   Method::Rar20, 2, 0.85});  // its low bytes are noise
    all.push_back({"Rar20AudioMono8", [] { return synthetic::Waveform8(100'000, 1, 5); },
                   Method::Rar20, 1, 0.7});
    all.push_back({"Rar20AudioFourChannels8", [] { return synthetic::Waveform8(50'000, 4, 6); },
                   Method::Rar20, 4, 0.7});
    auto ppmd = [&](const char* name, std::function<std::string()> input, double maxRatio,
                    PpmdSettings settings) {
      all.push_back(
          {std::string("Ppmd") + name, std::move(input), Method::Rar29, 0, maxRatio, settings});
    };
    ppmd(
        "Text", [] { return synthetic::Text(200'000, 1); }, 0.35, Ppmd(6, 16));
    ppmd(
        "RandomBytes", [] { return synthetic::RandomBytes(100'000, 2); }, 1.05, Ppmd(6, 16));
    ppmd(
        "OneByte", [] { return std::string("Z"); }, 1, Ppmd(6, 16));
    ppmd(
        "EscapeBytes", [] { return EscapeBytes(50'000); }, 0.3, Ppmd(4, 1));
    ppmd(
        "OwnEscapeByte", [] { return synthetic::Text(50'000, 8); }, 0.4, Ppmd(6, 4, 'e'));
    ppmd(
        "Order2", [] { return synthetic::Text(100'000, 9); }, 0.6, Ppmd(2, 1));
    ppmd(
        "Order64", [] { return synthetic::MixedData(300'000, 10); }, 0.6, Ppmd(64, 32));
    // A model of 1 MiB runs out of memory many times over and starts again.
    ppmd(
        "Order16InOneMegabyte", [] { return synthetic::MixedData(3 << 20, 11); }, 0.7, Ppmd(16, 1));
    // Several blocks of one model; the file ends where its last block is full.
    ppmd(
        "EndsExactlyAtABlock", [] { return synthetic::Text(3 * 16'384, 12); }, 0.5,
        Ppmd(8, 8, 2, 16'384));
    return all;
  }();
  return cases;
}

// GoogleTest finds this overload by argument type and prints the name in place of the struct's
// bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CrossCheck : public testing::TestWithParam<Case> {};

TEST_P(CrossCheck, BothDecodersGiveBackTheInput) {
  const Case& c = GetParam();
  const std::string input = c.input();
  std::vector<mkrar::Item> items(1);
  items[0].name = "input.bin";
  items[0].data = input;
  std::optional<mkrar::PpmdUse> ppmd;
  if (c.ppmd) ppmd = mkrar::PpmdUse{*c.ppmd, {}};
  mkrar::Compress(items, {c.method, c.audioChannels, false}, ppmd);
  mkrar_test::TempDir dir;
  const std::string path = dir / "test.rar";
  mkrar::WriteArchive(path, items, {});
  if (!input.empty()) {
    ASSERT_TRUE(items[0].packed.has_value());
    EXPECT_EQ(items[0].packed->unpVer, c.method == Method::Rar20 ? 20u : 29u);
    EXPECT_LE(static_cast<double>(items[0].packed->bytes.size()),
              c.maxRatio * static_cast<double>(input.size()) + 64)
        << "packed " << items[0].packed->bytes.size() << " of " << input.size();
  }

  const auto theirs = mkrar_test::DecodeWithLibunarr(path);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_TRUE(theirs[0].ok);
  EXPECT_TRUE(theirs[0].data == input) << "libunarr: " << theirs[0].data.size() << " bytes";
  const auto ours = mkrar_test::DecodeWithLibunrar(path);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_TRUE(ours[0].ok);
  EXPECT_TRUE(ours[0].data == input) << "libunrar: " << ours[0].data.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Inputs, CrossCheck, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace

namespace {

// A solid archive of three to four files whose later ones repeat stretches of the earlier
// ones, so that the second file's model or matches reach back into the first.
struct SolidCase {
  std::string name;
  std::vector<bool> ppmdFiles;  // per file: PPMd or LZ
  bool newModelPerFile;
};

void PrintTo(const SolidCase& c, std::ostream* out) { *out << c.name; }

class SolidCrossCheck : public testing::TestWithParam<SolidCase> {};

TEST_P(SolidCrossCheck, BothDecodersGiveBackEveryFile) {
  const SolidCase& c = GetParam();
  std::vector<mkrar::Item> items;
  const std::string shared = synthetic::Text(30'000, 20);
  for (std::size_t i = 0; i < c.ppmdFiles.size(); ++i) {
    mkrar::Item item;
    item.name = "file" + std::to_string(i) + ".txt";
    item.data =
        synthetic::Text(20'000 + 5'000 * i, 21 + i) + shared + synthetic::MixedData(10'000, 30 + i);
    items.push_back(std::move(item));
  }
  mkrar::PpmdUse ppmd{Ppmd(6, 8), c.ppmdFiles};
  ppmd.settings.newModelPerFile = c.newModelPerFile;
  mkrar::Compress(items, {Method::Rar29, 0, true}, ppmd);
  mkrar_test::TempDir dir;
  const std::string path = dir / "solid.rar";
  mkrar::Options options;
  options.solidFlag = true;
  mkrar::WriteArchive(path, items, options);

  const auto theirs = mkrar_test::DecodeWithLibunarr(path);
  const auto ours = mkrar_test::DecodeWithLibunrar(path);
  ASSERT_EQ(theirs.size(), items.size());
  ASSERT_EQ(ours.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(theirs[i].ok && theirs[i].data == items[i].data) << "libunarr, file " << i;
    EXPECT_TRUE(ours[i].ok) << "libunrar, file " << i;
    EXPECT_TRUE(ours[i].data == items[i].data)
        << "libunrar, file " << i << ": " << ours[i].data.size() << " bytes";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SolidCrossCheck,
    testing::Values(SolidCase{"PpmdGoesOnWithTheModel", {true, true, true}, false},
                    SolidCase{"PpmdStartsANewModelPerFile", {true, true, true}, true},
                    SolidCase{"LzThenPpmd", {false, true}, false},
                    SolidCase{"PpmdThenLz", {true, false}, false},
                    SolidCase{"PpmdModelGoesOnAcrossAnLzFile", {true, false, true, false}, false}),
    [](const testing::TestParamInfo<SolidCase>& info) { return info.param.name; });

}  // namespace
