// Compressed archives in the layouts mkrar writes stored ones in: solid (one stream through
// all files, matches reaching into earlier files), volumes (a file's packed data split), and
// the same bytes on every run.
#include <gtest/gtest.h>

#include "ArchiveDecoders.h"
#include "Compress.h"
#include "SyntheticData.h"

namespace {

using mkrar::Method;
namespace synthetic = mkrar::synthetic;

// Names come from the position, so equal contents still give distinct files: two copies of one
// input become file0 and file1. The items hold plain data only; `packed` stays unset until
// Compress fills it.
std::vector<mkrar::Item> Files(const std::vector<std::string>& contents) {
  std::vector<mkrar::Item> items;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    mkrar::Item item;
    item.name = "file" + std::to_string(i);
    item.data = contents[i];
    items.push_back(item);
  }
  return items;
}

// A count mismatch ends this helper before it indexes out of range, but the calling test goes on.
// Contents are compared inside EXPECT_TRUE so that a mismatch doesn't print the files' bytes.
void ExpectContents(const std::vector<mkrar_test::DecodedFile>& files,
                    const std::vector<std::string>& contents, const char* decoder) {
  ASSERT_EQ(files.size(), contents.size()) << decoder;
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_TRUE(files[i].ok) << decoder << ", file " << i;
    EXPECT_TRUE(files[i].data == contents[i]) << decoder << ", file " << i;
  }
}

class Layouts : public testing::TestWithParam<Method> {};

TEST_P(Layouts, SolidStreamRunsThroughEveryFile) {
  const std::string text = synthetic::Text(150'000, 11);
  // The last file repeats the first: only a stream that carries its window over codes it
  // as matches into an earlier file. The empty file in between has no packed data.
  const std::vector<std::string> contents{text, synthetic::RandomBytes(40'000, 12), "", "q", text};
  auto items = Files(contents);
  mkrar::Compress(items, {GetParam(), 0, true});
  // The first file has no earlier window to go on from, so it isn't marked solid even in a solid
  // run.
  EXPECT_FALSE(items[0].packed->solid);
  EXPECT_TRUE(items[1].packed->solid);
  EXPECT_TRUE(items[2].packed->bytes.empty());
  // For 150'000 bytes of text the bound is 3'000 packed bytes, far below what the text takes
  // without matches into the first file.
  EXPECT_LT(items[4].packed->bytes.size(), text.size() / 50);

  mkrar_test::TempDir dir;
  mkrar::Options options;
  options.solidFlag = true;
  mkrar::WriteArchive(dir / "solid.rar", items, options);
  ExpectContents(mkrar_test::DecodeWithLibunarr(dir / "solid.rar"), contents, "libunarr");
  ExpectContents(mkrar_test::DecodeWithLibunrar(dir / "solid.rar"), contents, "libunrar");
}

TEST_P(Layouts, PackedDataSplitsAcrossVolumes) {
  const std::vector<std::string> contents{synthetic::MixedData(400'000, 13),
                                          synthetic::Text(30'000, 14)};
  for (mkrar::Naming naming : {mkrar::Naming::Old, mkrar::Naming::New}) {
    // Compress writes its results into the items, so each naming scheme starts from fresh ones, in
    // a directory of its own.
    auto items = Files(contents);
    mkrar::Compress(items, {GetParam(), 0, false});
    mkrar_test::TempDir dir;
    mkrar::Options options;
    options.naming = naming;
    options.volumeSize = 40'000;
    const auto volumes = mkrar::WriteArchive(
        dir / (naming == mkrar::Naming::Old ? "set.rar" : "set.part1.rar"), items, options);
    // The second file's 30'000 bytes of text fit in less than one volume, so a third volume means
    // that the first file's data crosses a boundary.
    EXPECT_GE(volumes.size(), 3u);
    ExpectContents(mkrar_test::DecodeWithLibunrar(volumes.front()), contents, "libunrar");
  }
}

TEST_P(Layouts, OutputDependsOnlyOnTheInput) {
  const std::string input = synthetic::MixedData(300'000, 15);
  EXPECT_EQ(synthetic::MixedData(300'000, 15), input);
  // The second copy is packed with the first one's window behind it, so the comparison also covers
  // state carried between files.
  auto first = Files({input, input});
  auto second = Files({input, input});
  mkrar::Compress(first, {GetParam(), 0, true});
  mkrar::Compress(second, {GetParam(), 0, true});
  EXPECT_TRUE(first[0].packed->bytes == second[0].packed->bytes);
  EXPECT_TRUE(first[1].packed->bytes == second[1].packed->bytes);
}

INSTANTIATE_TEST_SUITE_P(Methods, Layouts, testing::Values(Method::Rar20, Method::Rar29),
                         [](const testing::TestParamInfo<Method>& info) {
                           return info.param == Method::Rar20 ? "Rar20" : "Rar29";
                         });

TEST(CompressOptions, MismatchedOptionsAreRefused) {
  auto items = Files({"data"});
  EXPECT_THROW(mkrar::Compress(items, {Method::Rar29, 2, false}), mkrar::WriteError);
  EXPECT_THROW(mkrar::Compress(items, {Method::Rar20, 5, false}), mkrar::WriteError);
  EXPECT_THROW(mkrar::ParseMethod("lzma"), mkrar::WriteError);
  // PPMd: RAR 2.9 only, and an order and a memory size the block header can state.
  for (const Method method : {Method::Stored, Method::Rar20}) {
    // A default PpmdUse is enough to be refused: its presence counts, not its settings.
    EXPECT_THROW(mkrar::Compress(items, {method, 0, false}, mkrar::PpmdUse{}), mkrar::WriteError);
  }
  // Orders up to 16 are stated one by one, higher ones in steps of three: 19, 22 and so on to 64.
  // So 17 falls between two steps and 67 is one step past the end. Memory is stated as one byte
  // plus one, 1 to 256 MiB, which rules out 0 and 257.
  for (const auto& [order, memoryMb] :
       {std::pair{1u, 16u}, {17u, 16u}, {67u, 16u}, {6u, 0u}, {6u, 257u}}) {
    mkrar::PpmdUse ppmd;
    ppmd.settings.order = order;
    ppmd.settings.memoryMb = memoryMb;
    EXPECT_THROW(mkrar::Compress(items, {Method::Rar29, 0, false}, ppmd), mkrar::WriteError)
        << order << ", " << memoryMb;
  }
  EXPECT_EQ(mkrar::ParseMethod("rar20"), Method::Rar20);
  mkrar::Compress(items, {Method::Stored, 0, false});
  EXPECT_FALSE(items[0].packed.has_value());
}

}  // namespace
