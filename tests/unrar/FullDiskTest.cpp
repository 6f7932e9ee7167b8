// A write that the system refuses (here a file size limit) gives ERAR_EWRITE and leaves
// neither the file nor its temporary behind; a destination that is gone fails every file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "ArchiveBuilder.h"

namespace unrar_test {
namespace {

TEST(FullDiskTest, FileSizeLimitGivesWriteErrorAndNoFile) {
  TempDir dir;
  Write(dir / "big.rar", {PatternItem("big.bin", 4 * 1024 * 1024), FileItem("next.txt", "n")});
  fs::create_directories(dir / "out");
  // The limit is set in a child, so this process keeps its own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024 * 1024, 1024 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const ArchiveRun run = RunArchive(dir / "big.rar", dir / "out");
    const bool ok =
        run.files.size() == 2 && run.files[0].code == ERAR_EWRITE && run.files[1].code == 0;
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "big.bin was not refused with ERAR_EWRITE";
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{"next.txt"});
}

TEST(FullDiskTest, ADestinationRemovedDuringTheRunFailsEveryLaterFile) {
  TempDir dir;
  Write(dir / "a.rar",
        {FileItem("a/one", "1"), FolderItem("a"), FileItem("a/two", "2"), FileItem("three", "3"),
         LinkItem("a/link", "two"), FileItem("b/four", "4"), FolderItem("c")});
  RunOptions removing;
  removing.beforeFile = [&](std::size_t index) {
    if (index == 1) fs::remove_all(dir / "out");
    return fs::path();
  };
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out", removing);
  ASSERT_EQ(run.files.size(), 7u);
  EXPECT_EQ(run.files[0].code, 0);
  for (std::size_t i = 1; i < run.files.size(); ++i) {
    EXPECT_TRUE(run.files[i].code == ERAR_ECREATE || run.files[i].code == ERAR_EWRITE)
        << run.files[i].name << ": " << run.files[i].code;
  }
  EXPECT_FALSE(fs::exists(dir / "out"));
}

}  // namespace
}  // namespace unrar_test
