// What the library keeps per process instead of asking for it again at every file: its
// process id (for temporary names), the umask, and libarchive, loaded only when needed.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "ArchiveBuilder.h"
#include "archive/EntrySource.h"
#include "archive/VolumeSet.h"
#include "decode/LibarchiveDecoder.h"

namespace unrar_test {
namespace {

// Runs `check` in a forked child, whose process state the test may change; true when it
// returned true.
bool InChild(const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) _exit(check() ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

bool LibarchiveLoaded() { return ::dlopen("libarchive.so.13", RTLD_LAZY | RTLD_NOLOAD) != nullptr; }

TEST(ProcessStateTest, ModesAreRestoredExactlyUnderAnyUmask) {
  TempDir dir;
  mkrar::Item tool = FileItem("tool", "#!/bin/sh\n");
  tool.mode = 0775;
  mkrar::Item secret = FileItem("secret", "s");
  secret.mode = 0600;
  Write(dir / "a.rar", {tool, secret}, {});
  EXPECT_TRUE(InChild([&] {
    ::umask(0027);
    const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
    struct stat toolStat {
    }, secretStat{};
    return run.files.size() == 2 && run.files[0].code == 0 &&
           ::stat((dir / "out/tool").c_str(), &toolStat) == 0 &&
           ::stat((dir / "out/secret").c_str(), &secretStat) == 0 &&
           (toolStat.st_mode & 07777) == 0775 && (secretStat.st_mode & 07777) == 0600;
  }));
}

// The data callback runs while the file is being written under its temporary name.
std::vector<std::string> namesSeen;
fs::path watchedFolder;
int ListFolder(unsigned char*, int) {
  for (const auto& item : fs::directory_iterator(watchedFolder)) {
    namesSeen.push_back(item.path().filename().string());
  }
  return 1;
}

TEST(ProcessStateTest, AForkedChildNamesItsTemporaryFilesAfterItself) {
  TempDir dir;
  Write(dir / "a.rar", {FileItem("one.txt", "1")}, {});
  ASSERT_EQ(RunArchive(dir / "a.rar", dir / "parent").files.at(0).code, 0);  // pid now known
  EXPECT_TRUE(InChild([&] {
    watchedFolder = dir / "child";
    std::string archive = (dir / "a.rar").string();
    std::string out = watchedFolder.string();
    RAROpenArchiveData open{};
    open.ArcName = archive.data();
    open.OpenMode = RAR_OM_EXTRACT;
    RARHANDLE handle = RAROpenArchive(&open);
    RARHeaderData header{};
    if (handle == nullptr || RARReadHeader(handle, &header) != 0) return false;
    RARSetProcessDataProc(handle, ListFolder);
    const int code = RARProcessFile(handle, RAR_EXTRACT, out.data(), nullptr);
    RARCloseArchive(handle);
    const std::string prefix = ".unrar-" + std::to_string(::getpid()) + "-";
    return code == 0 && namesSeen.size() == 1 && namesSeen[0].rfind(prefix, 0) == 0;
  }));
}

TEST(ProcessStateTest, LibarchiveIsLoadedOnlyForRar5CompressedData) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  // ctest runs each test in a process of its own; a run of the whole program may not.
  if (LibarchiveLoaded()) GTEST_SKIP() << "an earlier test of this process loaded libarchive";
  TempDir dir;
  mkrar::Options rar5;
  rar5.format = mkrar::Format::Rar5;
  Write(dir / "stored5.rar", {FileItem("five.txt", "5")}, rar5);
  EXPECT_TRUE(InChild([&] {
    const bool before =
        RunArchive(*fixtures / "rar4_compressed.rar", dir / "four").endCode == ERAR_END_ARCHIVE &&
        RunArchive(dir / "stored5.rar", dir / "five").files.at(0).code == 0 && !LibarchiveLoaded();
    const ArchiveRun compressed = RunArchive(*fixtures / "rar5_compressed.rar", dir / "rar5");
    return before && !compressed.files.empty() && compressed.files[0].code == 0 &&
           LibarchiveLoaded();
  }));
}

TEST(ProcessStateTest, WithoutLibarchiveARar5CompressedFileIsUnsupported) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  unrar::VolumeSet volumes;
  ASSERT_EQ(volumes.Open((*fixtures / "rar5_compressed.rar").string()), 0);
  ASSERT_EQ(volumes.NextEntry(), 0);
  ASSERT_FALSE(volumes.entry().IsStored());
  struct Counting final : unrar::UnpackedSink {
    bool Write(const std::uint8_t*, std::size_t) override { return ++blocks, true; }
    int blocks = 0;
  } sink;
  unrar::LibarchiveDecoder decoder("libarchive-that-is-not-installed.so.13");
  unrar::EntrySource packed(volumes);
  const unrar::DecodeResult result = decoder.Decode(volumes, packed, sink, UINT64_MAX);
  EXPECT_EQ(result.status, unrar::DecodeStatus::Unsupported);
  EXPECT_EQ(sink.blocks, 0);
}

}  // namespace
}  // namespace unrar_test
