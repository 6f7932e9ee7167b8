// What the library's tests share: a temporary folder, a run of the seven functions over a
// whole archive with its callbacks recorded, and file helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "unrar.h"

namespace unrar_test {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir();
  ~TempDir();
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

// The fixture folder, or nothing (the test then skips).
std::optional<fs::path> FixturesDir();

struct FileResult {
  std::string name;
  std::string volume;  // ArcName of its header
  unsigned flags = 0;
  int code = 0;  // RARProcessFile's result
};

struct VolumeCall {
  std::string name;
  int mode = 0;
};

struct RunOptions {
  int operation = RAR_EXTRACT;
  bool volumeCallback = true;
  int volumeAnswer = 1;  // what the change-volume callback returns
  bool dataCallback = false;
  int cancelAfterBlocks = -1;  // the data callback returns -1 on this block (0-based)
  // Called before the file of each header is processed, with its index: may change what is on
  // disk, and gives that file's destination (empty: the run's own).
  std::function<fs::path(std::size_t)> beforeFile{};
};

struct ArchiveRun {
  int openResult = 0;
  int endCode = 0;  // RARReadHeader's final result
  unsigned commentState = 0;
  std::string comment;
  std::vector<FileResult> files;
  std::vector<VolumeCall> volumes;
  std::vector<std::size_t> blocks;  // sizes the data callback saw
  std::string data;                 // the bytes it saw, concatenated

  const FileResult* Find(const std::string& name) const;
};

// Opens `archive`, reads every header and processes each file into `destination` ("" for
// none). Callbacks go through one recorder, so runs must not overlap.
ArchiveRun RunArchive(const fs::path& archive, const fs::path& destination,
                      const RunOptions& options = {}, unsigned commentBufferSize = 65535);

std::string ReadFile(const fs::path& path);
void WriteFile(const fs::path& path, const std::string& contents);
std::uint32_t Crc32(const std::string& data);
// Every regular file, link and folder below `root`, as paths relative to it.
std::vector<std::string> ListTree(const fs::path& root);

}  // namespace unrar_test
