// Volume sets in both namings: each volume opened once, in order, when the data needs it.
#include <gtest/gtest.h>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
struct SetCase {
  const char* label;
  mkrar::Format format;
  mkrar::Naming naming;
  const char* firstName;
  bool endBlocks = true;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in SetCase's namespace;
// failures then show the label in place of the struct's bytes.
void PrintTo(const SetCase& set, std::ostream* out) { *out << set.label; }

class VolumeSetTest : public testing::TestWithParam<SetCase> {
 protected:
  // A file split over several volumes, and a small one in the last.
  std::vector<std::string> WriteSet(const fs::path& first) {
    mkrar::Options options;
    options.format = GetParam().format;
    options.naming = GetParam().naming;
    // 100,000 bytes at 40,000 a volume come to 2.5, so the big file needs at least three volumes.
    // The tests rely on that: volumes[1] is then a middle one, neither the first nor the last.
    options.volumeSize = 40'000;
    options.endBlock = GetParam().endBlocks;
    return Write(first, {PatternItem("big/data.bin", 100'000), FileItem("small.txt", "tail")},
                 options);
  }
  TempDir dir;
};

TEST_P(VolumeSetTest, ReportsEachVolumeOnceAndFillsArcName) {
  const auto volumes = WriteSet(dir / GetParam().firstName);
  ASSERT_GE(volumes.size(), 3u);
  const ArchiveRun run = RunArchive(volumes.front(), dir / "out");
  ASSERT_EQ(run.openResult, 0);
  EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);

  std::vector<std::string> notified;
  for (const auto& call : run.volumes) {
    EXPECT_EQ(call.mode, RAR_VOL_NOTIFY);
    notified.push_back(call.name);
  }
  // The first volume is opened by the caller's name and is not announced. With three volumes the
  // list is the second, then the third.
  EXPECT_EQ(notified, std::vector<std::string>(volumes.begin() + 1, volumes.end()));

  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].volume, volumes.front());
  // The mask leaves unrelated flags out. The file starts in this volume and goes on in the next,
  // so only the "after" bit may be set.
  EXPECT_EQ(run.files[0].flags & (RHDF_SPLITBEFORE | RHDF_SPLITAFTER), unsigned{RHDF_SPLITAFTER});
  // ArcName follows the reader: extracting the big file has carried it to the last volume, where
  // the next header stands.
  EXPECT_EQ(run.files[1].volume, volumes.back());
  EXPECT_EQ(run.files[0].code, 0);
  EXPECT_EQ(run.files[1].code, 0);
  EXPECT_EQ(ReadFile(dir / "out/big/data.bin"), PatternData(100'000));
  EXPECT_EQ(ReadFile(dir / "out/small.txt"), "tail");
}

TEST_P(VolumeSetTest, OpensNoVolumeBeforeTheDataNeedsIt) {
  const auto volumes = WriteSet(dir / GetParam().firstName);
  // The library is called directly here, because the test has to act between the open and the
  // first header read, which RunArchive does in one go.
  std::string name = volumes.front();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  ASSERT_NE(handle, nullptr);
  // With the first volume alone present, its header is still read.
  for (std::size_t i = 1; i < volumes.size(); ++i) fs::rename(volumes[i], volumes[i] + ".away");
  RARHeaderData header{};
  EXPECT_EQ(RARReadHeader(handle, &header), 0);
  EXPECT_STREQ(header.FileName, "big/data.bin");
  RARCloseArchive(handle);
}

TEST_P(VolumeSetTest, MissingMiddleVolumeAsksThenFailsWithoutOutput) {
  const auto volumes = WriteSet(dir / GetParam().firstName);
  fs::remove(volumes[1]);
  // The volume stays absent whatever the callback returns, so both answers must end alike. The
  // second pass also runs into the folder that the first one left behind.
  for (const int answer : {1, -1}) {
    RunOptions options;
    options.volumeAnswer = answer;
    const ArchiveRun run = RunArchive(volumes.front(), dir / "out", options);
    ASSERT_FALSE(run.files.empty());
    EXPECT_EQ(run.files[0].code, ERAR_EOPEN);
    ASSERT_FALSE(run.volumes.empty());
    EXPECT_EQ(run.volumes[0].name, volumes[1]);
    EXPECT_EQ(run.volumes[0].mode, RAR_VOL_ASK);
    EXPECT_FALSE(fs::exists(dir / "out/big/data.bin"));
    // The whole tree is compared, so a partial file under any other name would show too. The
    // folder made for the file stays.
    EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"big"});
  }
}

// The first file fills the first volume and the second begins the next one: the end of the
// first volume promises more, so a missing second volume is an error, not the end.
TEST_P(VolumeSetTest, MissingVolumeWhereAFileBeginsEndsTheHeaderReadWithAnOpenError) {
  // Leaves out the Rar2WithoutEndBlocks case, where nothing in the first volume says that another
  // follows.
  if (!GetParam().endBlocks) GTEST_SKIP() << "without end blocks a volume's end tells nothing";
  mkrar::Options options;
  options.format = GetParam().format;
  options.naming = GetParam().naming;
  options.volumeSize = 40'000;
  mkrar::Item second = FileItem("second.txt", "disk 2");
  // 5,000 bytes are far below the 40,000 limit, so it is this flag, not the size, that starts the
  // second volume.
  second.beginsVolume = true;
  const auto volumes =
      Write(dir / GetParam().firstName, {PatternItem("first.bin", 5000), second}, options);
  ASSERT_EQ(volumes.size(), 2u);
  // A run over the complete set first proves the layout that the rest of the test depends on. Its
  // output is removed afterwards, so that the later checks see only what the second run wrote.
  const ArchiveRun whole = RunArchive(volumes.front(), dir / "out");
  ASSERT_EQ(whole.files.size(), 2u);
  ASSERT_EQ(whole.files[1].volume, volumes[1]) << "the second file begins the second volume";
  ASSERT_EQ(whole.endCode, ERAR_END_ARCHIVE);

  fs::remove(volumes[1]);
  fs::remove_all(dir / "out");
  const ArchiveRun run = RunArchive(volumes.front(), dir / "out");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].name, "first.bin");
  EXPECT_EQ(run.files[0].code, 0);
  // The first file is complete before the missing volume is needed, so the failure appears in the
  // header result and not in a file's code.
  EXPECT_EQ(run.endCode, ERAR_EOPEN);
  ASSERT_FALSE(run.volumes.empty());
  EXPECT_EQ(run.volumes[0].name, volumes[1]);
  EXPECT_EQ(run.volumes[0].mode, RAR_VOL_ASK);
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"first.bin"});
  EXPECT_EQ(ReadFile(dir / "out/first.bin"), PatternData(5000));
}

TEST_P(VolumeSetTest, VolumeProvidedWhenAskedIsRead) {
  const auto volumes = WriteSet(dir / GetParam().firstName);
  // The callback plays the user who inserts the missing disk.
  static fs::path missing;
  // The path is static because a lambda must capture nothing to convert to a plain function
  // pointer. It is assigned apart from its declaration because a static's initialiser runs only
  // once, while this body runs for each case with a new folder.
  missing = volumes[1];
  fs::rename(missing, missing.string() + ".away");
  RARChangeVolProc insertDisk = [](char* name, int mode) {
    // Only the request for this very volume brings it back; other calls, such as the notification
    // of a volume that was found, just return 1.
    if (mode == RAR_VOL_ASK && missing == name) fs::rename(missing.string() + ".away", missing);
    return 1;
  };
  std::string first = volumes.front();
  RAROpenArchiveData open{};
  open.ArcName = first.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  ASSERT_NE(handle, nullptr);
  RARSetChangeVolProc(handle, insertDisk);
  RARHeaderData header{};
  ASSERT_EQ(RARReadHeader(handle, &header), 0);
  std::string out = (dir / "out").string();
  // Success here means that the library tries the volume again after the callback has returned.
  EXPECT_EQ(RARProcessFile(handle, RAR_EXTRACT, out.data(), nullptr), 0);
  RARCloseArchive(handle);
  EXPECT_EQ(ReadFile(dir / "out/big/data.bin"), PatternData(100'000));
}

TEST_P(VolumeSetTest, TruncatedLastVolumeFailsCleanly) {
  const auto volumes = WriteSet(dir / GetParam().firstName);
  fs::resize_file(volumes.back(), fs::file_size(volumes.back()) / 2);
  const ArchiveRun run = RunArchive(volumes.front(), dir / "out");
  ASSERT_FALSE(run.files.empty());
  // The big file ends in the last volume, where the cut is; the reader stops there.
  EXPECT_EQ(run.files[0].code, ERAR_BAD_DATA);
  EXPECT_FALSE(fs::exists(dir / "out/big/data.bin"));
  EXPECT_FALSE(fs::exists(dir / "out/small.txt"));
  EXPECT_NE(run.endCode, 0);
}

// The last argument names each instance after its label, as in
// VolumeSetTest.VolumeProvidedWhenAskedIsRead/Rar5, instead of by its index.
INSTANTIATE_TEST_SUITE_P(
    Namings, VolumeSetTest,
    testing::Values(SetCase{"Rar4New", mkrar::Format::Rar4, mkrar::Naming::New, "set.part1.rar"},
                    SetCase{"Rar4Old", mkrar::Format::Rar4, mkrar::Naming::Old, "disk1.rar"},
                    SetCase{"Rar4NewWide", mkrar::Format::Rar4, mkrar::Naming::New,
                            "set.part001.rar"},
                    // RAR 2.x wrote no end blocks: a volume simply ends.
                    SetCase{"Rar2WithoutEndBlocks", mkrar::Format::Rar4, mkrar::Naming::Old,
                            "disk1.rar", false},
                    SetCase{"Rar5", mkrar::Format::Rar5, mkrar::Naming::New, "set.part01.rar"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace unrar_test
