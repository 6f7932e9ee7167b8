// What the library keeps per process instead of asking for it again at every file: its
// process id (for temporary names), the umask, whether it may name unnamed files; and what it
// never loads (libarchive: RAR 5 data is our own decoder's).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>

#include "ArchiveBuilder.h"
#include "SeccompFilter.h"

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

TEST(ProcessStateTest, ModesAreTheArchivesUnderTheUmaskAndFoldersThatExistedKeepTheirs) {
  TempDir dir;
  mkrar::Item tool = FileItem("tool", "#!/bin/sh\n");
  tool.mode = 06775;
  mkrar::Item secret = FileItem("secret", "s");
  secret.mode = 0600;
  mkrar::Item open = FileItem("open", "o");
  open.mode = 0777;
  mkrar::Item shared = FolderItem("shared");
  shared.mode = 01777;
  mkrar::Item late = FolderItem("late");  // made by the file before it
  late.mode = 0555;
  mkrar::Item own = FolderItem("private");
  own.mode = 0777;
  Write(dir / "a.rar", {tool, secret, open, shared, FileItem("late/x", "x"), late, own}, {});
  fs::create_directories(dir / "out/private");
  fs::permissions(dir / "out/private", fs::perms::owner_all);
  const auto modeOf = [&](const char* name) {
    struct stat status {};
    return ::stat((dir / "out" / name).c_str(), &status) == 0 ? status.st_mode & 07777 : ~0u;
  };
  EXPECT_TRUE(InChild([&] {
    ::umask(0027);
    const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
    bool ok = run.files.size() == 7;
    for (const FileResult& file : run.files) ok = ok && file.code == 0;
    return ok && modeOf("tool") == 0750 && modeOf("secret") == 0600 && modeOf("open") == 0750 &&
           modeOf("shared") == 0750 && modeOf("late") == 0750 && modeOf("private") == 0700;
  }));
}

// The names that appear in `folder` (created there or renamed into it) while `run` runs, in
// order.
std::vector<std::string> NamesAppearing(const fs::path& folder, const std::function<void()>& run) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
    ADD_FAILURE() << "inotify: " << std::strerror(errno);
  }
  run();
  std::vector<std::string> names;
  alignas(inotify_event) char events[64 * 1024];
  for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      if (event->len > 0) names.emplace_back(event->name);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  ::close(watch);
  return names;
}

// Whether this process may name an unnamed file: through its descriptor (a privilege, or a
// kernel that allows it any user) or its /proc/self/fd entry.
bool MayNameUnnamedFiles(const fs::path& folder) {
  const int file = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (file < 0) return false;
  const fs::path probe = folder / "probe";
  const std::string entry = "/proc/self/fd/" + std::to_string(file);
  const bool named =
      ::linkat(file, "", AT_FDCWD, probe.c_str(), AT_EMPTY_PATH) == 0 ||
      ::linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, probe.c_str(), AT_SYMLINK_FOLLOW) == 0;
  ::close(file);
  fs::remove(probe);
  return named;
}

bool IsTemporaryNameOf(const std::string& name, pid_t process) {
  return name.rfind(".unrar-" + std::to_string(process) + "-", 0) == 0;
}

// The data callback runs while the file is being written.
fs::path watchedFile;
bool finalNameSeen = false;
int LookForFinalName(unsigned char*, int) {
  finalNameSeen = finalNameSeen || fs::exists(fs::symlink_status(watchedFile));
  return 1;
}

// Extracts the archive's first file into `folder`, looking for `name` there while it is
// written; RARProcessFile's result.
int ExtractWatching(const fs::path& archive, const fs::path& folder, const std::string& name) {
  watchedFile = folder / name;
  finalNameSeen = false;
  std::string archiveName = archive.string();
  std::string out = folder.string();
  RAROpenArchiveData open{};
  open.ArcName = archiveName.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  RARHeaderData header{};
  if (handle == nullptr || RARReadHeader(handle, &header) != 0) return -1;
  RARSetProcessDataProc(handle, LookForFinalName);
  const int code = RARProcessFile(handle, RAR_EXTRACT, out.data(), nullptr);
  RARCloseArchive(handle);
  return code;
}

TEST(ProcessStateTest, ANewFileIsNamedOnceWholeUnderItsFinalNameOnly) {
  TempDir dir;
  const std::string data(100'000, 'n');
  Write(dir / "a.rar", {FileItem("new.txt", data)}, {});
  // The first file of a process may take a temporary name once, to learn what it may do.
  ASSERT_EQ(RunArchive(dir / "a.rar", dir / "first").files.at(0).code, 0);
  fs::create_directories(dir / "out");
  const bool unnamed = MayNameUnnamedFiles(dir / "out");
  const auto names = NamesAppearing(
      dir / "out", [&] { EXPECT_EQ(ExtractWatching(dir / "a.rar", dir / "out", "new.txt"), 0); });
  EXPECT_FALSE(finalNameSeen);
  if (unnamed) {
    // Written without a name, so a crash leaves no temporary file either.
    EXPECT_EQ(names, std::vector<std::string>{"new.txt"});
  } else {
    ASSERT_EQ(names.size(), 2u);
    EXPECT_TRUE(IsTemporaryNameOf(names[0], ::getpid())) << names[0];
    EXPECT_EQ(names[1], "new.txt");
  }
  EXPECT_EQ(ReadFile(dir / "out/new.txt"), data);
}

// Makes this process's file systems refuse unnamed files, as some do (openat with O_TMPFILE
// fails with EOPNOTSUPP), on a kernel without openat2 (whose flags a filter cannot see); true
// when the filter is in place.
bool RefuseUnnamedFiles() {
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return InstallSeccompFilter(rules);
}

TEST(ProcessStateTest, WhereUnnamedFilesAreRefusedFilesAreWrittenUnderATemporaryName) {
  TempDir dir;
  Write(dir / "a.rar", {FileItem("one.txt", "1"), FileItem("two.txt", "2")}, {});
  // What the process may do is learnt by its first file, here before the file system refuses.
  ASSERT_EQ(RunArchive(dir / "a.rar", dir / "first").files.at(0).code, 0);
  fs::create_directories(dir / "out");
  WriteFile(dir / "out/two.txt", "old");
  EXPECT_TRUE(InChild([&] {
    if (!RefuseUnnamedFiles()) return false;
    ArchiveRun run;
    const auto names =
        NamesAppearing(dir / "out", [&] { run = RunArchive(dir / "a.rar", dir / "out"); });
    return run.files.size() == 2 && run.files[0].code == 0 && run.files[1].code == 0 &&
           names.size() == 4 && IsTemporaryNameOf(names[0], ::getpid()) && names[1] == "one.txt" &&
           IsTemporaryNameOf(names[2], ::getpid()) && names[3] == "two.txt" &&
           ReadFile(dir / "out/one.txt") == "1" && ReadFile(dir / "out/two.txt") == "2" &&
           ListTree(dir / "out") == std::vector<std::string>{"one.txt", "two.txt"};
  }));
}

// Makes linkat refuse AT_EMPTY_PATH, as kernels before 6.10 do for a user without
// CAP_DAC_READ_SEARCH; true when the filter is in place.
bool RefuseNamingByDescriptor() {
  sock_filter rules[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[4])),  // the flags
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, AT_EMPTY_PATH, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOENT),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  return InstallSeccompFilter(rules);
}

// The data callback of a child that is to be killed once its file is written whole.
int killedChildSignal = -1;
int StopOnceWritten(unsigned char*, int) {
  const char ready = 'w';
  if (::write(killedChildSignal, &ready, 1) != 1) _exit(2);
  for (;;) ::pause();
}

TEST(ProcessStateTest, AKilledRunLeavesNoTemporaryFileAndTheNextRunRemovesThoseOfDeadRuns) {
  TempDir dir;
  const std::string data(100'000, 'k');
  Write(dir / "a.rar", {FileItem("whole.bin", data), FileItem("next.txt", "n")}, {});
  fs::create_directories(dir / "out");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    killedChildSignal = ready[1];
    if (!RefuseNamingByDescriptor()) _exit(3);
    std::string archive = (dir / "a.rar").string();
    std::string out = (dir / "out").string();
    RAROpenArchiveData open{};
    open.ArcName = archive.data();
    open.OpenMode = RAR_OM_EXTRACT;
    RARHANDLE handle = RAROpenArchive(&open);
    RARHeaderData header{};
    if (handle == nullptr || RARReadHeader(handle, &header) != 0) _exit(4);
    RARSetProcessDataProc(handle, StopOnceWritten);
    RARProcessFile(handle, RAR_EXTRACT, out.data(), nullptr);
    _exit(5);
  }
  ::close(ready[1]);
  char signal = 0;
  const bool written = ::read(ready[0], &signal, 1) == 1;
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(written) << "the child ended before its file was written: " << status;
  // Written whole, the file had no name yet: nothing is left behind.
  EXPECT_EQ(ListTree(dir / "out"), std::vector<std::string>{});

  // Leftovers as a run killed at the instant of a rename leaves them, beside names that only
  // look alike or belong to a live process.
  const std::string dead = ".unrar-" + std::to_string(child) + "-";
  const std::string live = ".unrar-" + std::to_string(::getpid()) + "-7.tmp";
  const std::vector<std::string> kept = {dead + "x.tmp", dead + "9.tmp.keep", live, "notes.txt"};
  for (const std::string& name : kept) WriteFile(dir / "out" / name, "kept");
  WriteFile(dir / "out" / (dead + "3.tmp"), data);
  fs::create_symlink("whole.bin", dir / "out" / (dead + "4.tmp"));
  fs::create_directories(dir / "out" / (dead + "5.tmp"));
  const ArchiveRun run = RunArchive(dir / "a.rar", dir / "out");
  ASSERT_EQ(run.files.size(), 2u);
  EXPECT_EQ(run.files[0].code, 0);
  std::vector<std::string> expected = kept;
  expected.insert(expected.end(), {dead + "5.tmp", "next.txt", "whole.bin"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListTree(dir / "out"), expected);
}

TEST(ProcessStateTest, AForkedChildNamesItsTemporaryFilesAfterItself) {
  TempDir dir;
  Write(dir / "a.rar", {FileItem("one.txt", "1")}, {});
  ASSERT_EQ(RunArchive(dir / "a.rar", dir / "parent").files.at(0).code, 0);  // pid now known
  // Replacing an existing file takes a temporary name however the file was written.
  fs::create_directories(dir / "child");
  WriteFile(dir / "child/one.txt", "old");
  EXPECT_TRUE(InChild([&] {
    int code = -1;
    const auto names = NamesAppearing(
        dir / "child", [&] { code = RunArchive(dir / "a.rar", dir / "child").files.at(0).code; });
    return code == 0 && names.size() == 2 && IsTemporaryNameOf(names[0], ::getpid()) &&
           names[1] == "one.txt" && ReadFile(dir / "child/one.txt") == "1";
  }));
}

// Many files in one folder, most of them made ready ahead of their turn: runs of one mode,
// modes changing at every file, a file in another folder between them, and a damaged file
// over an older one of its name.
std::vector<mkrar::Item> FilesOfOneFolder(std::vector<std::string>& placed) {
  std::vector<mkrar::Item> items;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "f" + std::to_string(i);
    items.push_back(FileItem(name, name + std::string(static_cast<std::size_t>(i) * 37, 'd')));
    items.back().mode = i < 20 ? 0644 : i < 30 ? 0600 : i % 2 == 0 ? 0755 : 0640;
    if (i == 25) {
      items.back().crcOverride = 1;
    } else {
      placed.push_back(name);
    }
    if (i == 40) {
      items.push_back(FileItem("sub/elsewhere", "e"));
      placed.push_back("sub");
    }
  }
  return items;
}

TEST(ProcessStateTest, FilesMadeReadyAheadAreNamedOnceWholeWithTheirOwnModes) {
  TempDir dir;
  std::vector<std::string> placed;
  const std::vector<mkrar::Item> items = FilesOfOneFolder(placed);
  Write(dir / "a.rar", items, {});
  ASSERT_EQ(RunArchive(dir / "a.rar", dir / "first").files.at(0).code, 0);
  fs::create_directories(dir / "out");
  WriteFile(dir / "out/f25", "older");
  const bool unnamed = MayNameUnnamedFiles(dir / "out");
  EXPECT_TRUE(InChild([&] {
    ::umask(0027);
    ArchiveRun run;
    const auto names =
        NamesAppearing(dir / "out", [&] { run = RunArchive(dir / "a.rar", dir / "out"); });
    bool ok = run.files.size() == items.size() && (!unnamed || names == placed) &&
              ReadFile(dir / "out/f25") == "older" && ReadFile(dir / "out/sub/elsewhere") == "e";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const mkrar::Item& item = items[i];
      if (item.crcOverride) {
        ok = ok && run.files[i].code == ERAR_BAD_DATA;
        continue;
      }
      struct stat status {};
      ok = ok && run.files[i].code == 0 && ReadFile(dir / "out" / item.name) == item.data &&
           ::stat((dir / "out" / item.name).c_str(), &status) == 0 &&
           (status.st_mode & 07777) == (item.mode & ~0027u);
    }
    std::vector<std::string> tree = placed;
    tree.push_back("f25");
    tree.push_back("sub/elsewhere");
    std::sort(tree.begin(), tree.end());
    return ok && ListTree(dir / "out") == tree;
  }));
}

// Processes the handle's files up to `count` of them into `folder`; true when each was
// extracted.
bool ExtractNext(RARHANDLE handle, const fs::path& folder, int count) {
  std::string out = folder.string();
  RARHeaderData header{};
  for (int i = 0; i < count; ++i) {
    if (RARReadHeader(handle, &header) != 0 ||
        RARProcessFile(handle, RAR_EXTRACT, out.data(), nullptr) != 0) {
      return false;
    }
  }
  return true;
}

TEST(ProcessStateTest, AForkedChildGoesOnWithItsParentsHandleOnFilesOfItsOwn) {
  TempDir dir;
  std::vector<mkrar::Item> items;
  for (int i = 0; i < 40; ++i) items.push_back(PatternItem("f" + std::to_string(i), 100 + i));
  Write(dir / "a.rar", items, {});
  std::string archive = (dir / "a.rar").string();
  RAROpenArchiveData open{};
  open.ArcName = archive.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  ASSERT_NE(handle, nullptr);
  ASSERT_TRUE(ExtractNext(handle, dir / "out", 20));
  // Whatever the parent's filler thread held when it forked, the child goes on without it (the
  // alarm ends a child that would wait for ever).
  EXPECT_TRUE(InChild([&] {
    ::alarm(30);
    const bool extracted = ExtractNext(handle, dir / "out", 20);
    return RARCloseArchive(handle) == 0 && extracted;
  }));
  EXPECT_EQ(RARCloseArchive(handle), 0);
  for (const mkrar::Item& item : items) {
    EXPECT_EQ(ReadFile(dir / "out" / item.name), PatternData(item.size)) << item.name;
  }
}

TEST(ProcessStateTest, LibarchiveIsNeverLoaded) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  // ctest runs each test in a process of its own; a run of the whole program may not.
  if (LibarchiveLoaded()) GTEST_SKIP() << "an earlier test of this process loaded libarchive";
  TempDir dir;
  EXPECT_TRUE(InChild([&] {
    const ArchiveRun compressed = RunArchive(*fixtures / "rar5_compressed.rar", dir / "rar5");
    const ArchiveRun solid = RunArchive(*fixtures / "rar5_solid.rar", dir / "solid");
    return !compressed.files.empty() && compressed.files[0].code == 0 && !solid.files.empty() &&
           solid.files[0].code == 0 && !LibarchiveLoaded();
  }));
}

}  // namespace
}  // namespace unrar_test
