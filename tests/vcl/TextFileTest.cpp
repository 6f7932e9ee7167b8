/*
 * Checks how TTextFile cuts bytes into lines and how it reports files it cannot open or read. The
 * first two tests feed it strings through FromMemory; the fixture's tests write real files into a
 * folder of their own, which brings long lines and failing system calls into play. Reading follows
 * one order: Open or FromMemory, then ReadLn until Eof says true. A failed Open returns false and
 * leaves a code in OpenError, while a failure during reading is thrown as EInOutError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Unprivileged.h"
#include "vcl/SysUtils.h"
#include "vcl/TextFile.h"

namespace vcl {
namespace {

// Eof is asked before each ReadLn, so an empty file gives no lines at all instead of one empty
// line.
std::vector<std::string> AllLines(TTextFile file) {
  std::vector<std::string> lines;
  while (!file.Eof()) lines.push_back(file.ReadLn());
  return lines;
}

TEST(TextFile, LineRules) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // A CR ends a line and takes an LF right behind it along, so in CR CR LF the first CR ends "a"
  // and the other two bytes end an empty line. The Ctrl-Z literals are split because \x1A followed
  // by c would be read as one longer hex escape; 9 and 7 are their byte counts.
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", Lines{"one", "two"}},
      {"lone CR", "one\rtwo", Lines{"one", "two"}},
      {"LF alone is a character", "one\ntwo\n", Lines{"one\ntwo\n"}},
      {"CR CR LF is an empty line", "a\r\r\nb", Lines{"a", "", "b"}},
      {"empty lines stay", "a\r\n\r\n\r\nb\r\n", Lines{"a", "", "", "b"}},
      {"Ctrl-Z mid-line",
       std::string("ab\x1A"
                   "cd\r\nef",
                   9),
       Lines{"ab"}},
      {"Ctrl-Z at a line start",
       std::string("ab\r\n\x1A"
                   "cd",
                   7),
       Lines{"ab"}},
      {"empty", "", Lines{}},
      {"high bytes kept", "\xC9\xCD\xBB\r\n", Lines{"\xC9\xCD\xBB"}},
      {"NUL kept", std::string("a\0b", 3), Lines{std::string("a\0b", 3)}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AllLines(TTextFile::FromMemory(c.bytes)), c.lines) << c.name;
}

TEST(TextFile, ReadingPastTheEndGivesEmptyLines) {
  TTextFile file = TTextFile::FromMemory(std::string("x\x1Ay", 3));
  EXPECT_EQ(file.ReadLn(), "x");
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.ReadLn(), "");
  EXPECT_EQ(file.ReadLn(), "");
  EXPECT_TRUE(file.Eof());
}

class TextFileOnDisk : public testing::Test {
 protected:
  static constexpr const char* kFolderVariable = "VCL_TEXTFILE_TEST_FOLDER";
  void SetUp() override {
    // A death test's child runs the test again from its start, and ends without its end: it
    // works in its parent's folder, which the parent removes.
    if (const char* inherited = std::getenv(kFolderVariable)) {
      folder_ = inherited;
    } else {
      folder_ =
          std::filesystem::temp_directory_path() / ("vcl_textfile_" + std::to_string(::getpid()));
      ::setenv(kFolderVariable, folder_.c_str(), 1);
    }
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before a test opens it.
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return (folder_ / name).string();
  }
  std::filesystem::path folder_;
};

TEST_F(TextFileOnDisk, LongLinesArriveWholeAcrossBuffers) {
  std::string line(300'000, 'x');
  line[150'000] = '\n';
  TTextFile file;
  ASSERT_TRUE(file.Open(Write("long.txt", line + "\r" + "\nnext")));
  EXPECT_EQ(file.ReadLn(), line);
  EXPECT_EQ(file.ReadLn(), "next");
  EXPECT_TRUE(file.Eof());
}

TEST_F(TextFileOnDisk, CrLfSplitAtTheBufferBoundaryIsOneLineEnd) {
  // Puts the CR at offset 65535, the last byte of the first 64 KiB, and the LF at 65536, the first
  // byte of the next.
  std::string first(64 * 1024 - 1, 'a');
  TTextFile file;
  ASSERT_TRUE(file.Open(Write("split.txt", first + "\r\nb")));
  EXPECT_EQ(file.ReadLn(), first);
  EXPECT_EQ(file.ReadLn(), "b");
}

TEST_F(TextFileOnDisk, FilesThatCannotBeOpenedGiveTheirSystemErrorCode) {
  TTextFile file;
  EXPECT_FALSE(file.Open((folder_ / "absent.txt").string()));
  // The codes are DOS ones, not errno: 2 for a missing file, 3 for a missing folder, 5 for denied
  // access.
  EXPECT_EQ(file.OpenError(), 2);
  EXPECT_FALSE(file.Open((folder_ / "no-folder" / "absent.txt").string()));
  EXPECT_EQ(file.OpenError(), 3);
  std::filesystem::create_directory(folder_ / "folder.txt");
  EXPECT_FALSE(file.Open((folder_ / "folder.txt").string())) << "a folder is no text file";
  EXPECT_EQ(file.OpenError(), 5);
  const std::string locked = Write("locked.txt", "x");
  ::chmod(locked.c_str(), 0);
  // Root could open the file in spite of mode 0, so the check runs without root's rights.
  EXPECT_UNPRIVILEGED([&] {
    TTextFile unreadable;
    return !unreadable.Open(locked) && unreadable.OpenError() == 5;
  }());
}

TEST_F(TextFileOnDisk, AReadErrorAfterOpeningRaisesTheInOutError) {
  // The process's own memory file opens fine and fails to read at offset 0.
  TTextFile file;
  ASSERT_TRUE(file.Open("/proc/self/mem"));
  try {
    file.ReadLn();
    FAIL() << "no error raised";
  } catch (const EInOutError& error) {
    // A read failure carries errno plus 1000.
    EXPECT_EQ(error.ErrorCode, 1000 + EIO);
    EXPECT_EQ(std::string(error.what()), "I/O error " + std::to_string(1000 + EIO));
  }
}

}  // namespace
}  // namespace vcl
