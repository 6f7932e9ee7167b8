// Runs an archive through the library's seven functions with a password, extracting every
// file into a folder, and records what each call answered.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crypto_test {

namespace fs = std::filesystem;

struct FileOutcome {
  std::string name;
  unsigned flags = 0;
  int code = -1;  // RARProcessFile's result
};

struct CryptoRun {
  int openResult = -1;
  int endCode = -1;  // RARReadHeader's result that ended the walk
  std::vector<FileOutcome> files;
  int Code(const std::string& name) const;
};

// Sets `password` right after the open (none when it is not given) and extracts into `into`.
CryptoRun ExtractWith(const fs::path& archive, const fs::path& into,
                      const std::optional<std::string>& password);

// The shared fixture folder's RAR archives, or nothing (the test then skips).
std::optional<fs::path> RarFixtures();

std::uint32_t FileCrc(const fs::path& path);
// Every regular file below `root`, as paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& root);

class TempDir {
 public:
  TempDir();
  ~TempDir();
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace crypto_test
