// The real RAR 1.5 and RAR 2.0 archives cut or damaged at every block boundary (and inside
// each block's data): every file either extracts whole and right, or fails with a data or read
// error and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ArchiveRun.h"
#include "OldFixtures.h"
#include "Rar4Blocks.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using old_methods_test::OldFixture;

// Damages one volume of a real archive at a time, extracts the set and checks what reaches the
// disk. The test loads a fixture's volumes into memory, takes byte positions from their block
// layout, and for each position inside a volume writes the whole set twice into a new folder, once
// cut and once with a byte changed. ExpectCleanOutcome extracts that set and compares result codes
// and files with the fixture's CRC32s.
constexpr int kBadData = 12;
constexpr int kReadError = 18;

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// anything extracts it.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Extracts the volume set in `folder` and checks the outcome file by file.
void ExpectCleanOutcome(const OldFixture& fixture, const fs::path& folder,
                        const std::string& what) {
  const fs::path out = folder / "out";
  fs::create_directory(out);
  const auto run = unrar_test::RunArchive(folder / fixture.archive, out);
  if (run.openResult != 0) {
    EXPECT_TRUE(run.openResult == kBadData || run.openResult == kReadError)
        << what << ": open " << run.openResult;
    return;
  }
  for (const auto& file : run.files) {
    const bool known = fixture.files.count(file.name) != 0;
    if (file.code != 0) {
      EXPECT_TRUE(file.code == kBadData || file.code == kReadError)
          << what << ": " << file.name << " " << file.code;
      // Entries missing from the map are folders, which may stay on disk after an error.
      if (known) {
        EXPECT_FALSE(fs::exists(out / file.name)) << what << ": " << file.name;
      }
    }
  }
  // Goes by the disk, not the reported entries, so a wrong or stray file shows up even if its
  // entry reported success or never appeared.
  for (const auto& name : unrar_test::ListTree(out)) {
    if (fs::is_directory(out / name)) continue;
    const auto expected = fixture.files.find(name);
    ASSERT_NE(expected, fixture.files.end()) << what << ": stray file " << name;
    EXPECT_EQ(unrar_test::Crc32(unrar_test::ReadFile(out / name)), expected->second)
        << what << ": " << name;
  }
}

class DamagedOldArchive : public testing::TestWithParam<OldFixture> {};

TEST_P(DamagedOldArchive, CutOrFlippedAtEveryBlockEveryFileIsWholeOrGone) {
  const OldFixture& fixture = GetParam();
  if (rar4_test::Fixture(fixture.archive).empty()) GTEST_SKIP() << "RAR fixtures not found";
  std::vector<std::vector<std::uint8_t>> volumes;
  for (const auto& name : fixture.volumes) {
    volumes.push_back(rar4_test::ReadFile(rar4_test::Fixture(name)));
  }

  int cases = 0;
  for (std::size_t v = 0; v < volumes.size(); ++v) {
    // The places to cut: each block's start and data start, and inside its data.
    std::vector<std::size_t> cuts;
    for (const auto& block : old_methods_test::Rar4Blocks(volumes[v])) {
      // Offset 3 falls on the header's flags, after its CRC and type bytes.
      cuts.insert(cuts.end(), {block.start, block.start + 3, block.dataStart});
      if (block.end > block.dataStart + 8) {
        // Data from 100 to 200 gives 101, 150 and 199.
        cuts.insert(cuts.end(),
                    {block.dataStart + 1, (block.dataStart + block.end) / 2, block.end - 1});
      }
    }
    for (const std::size_t cut : cuts) {
      // At the volume's size a cut would change nothing and a flip would write past the end.
      if (cut >= volumes[v].size()) continue;  // the end block has no data
      for (const bool flip : {false, true}) {
        const rar4_test::TemporaryFolder temporary;
        const fs::path folder = temporary.Path();
        for (std::size_t k = 0; k < volumes.size(); ++k) {
          std::vector<std::uint8_t> bytes = volumes[k];
          if (k == v && flip) {
            // XOR with a nonzero value changes the byte whatever it held.
            bytes[cut] ^= 0x55;
          } else if (k == v) {
            bytes.resize(cut);
          }
          WriteBytes(folder / fixture.volumes[k], bytes);
        }
        ExpectCleanOutcome(
            fixture, folder,
            fixture.volumes[v] + (flip ? " flipped at " : " cut at ") + std::to_string(cut));
        ++cases;
      }
    }
  }
  // Fails the test if no block gave a position, which would otherwise pass with nothing checked.
  EXPECT_GT(cases, 0);
}

INSTANTIATE_TEST_SUITE_P(Real, DamagedOldArchive,
                         testing::ValuesIn(old_methods_test::OldFixtures()),
                         [](const testing::TestParamInfo<OldFixture>& info) {
                           return old_methods_test::FixtureName(info.param);
                         });

}  // namespace
