// Runs whole archives through libunrar's public interface: each file is tested (decoded and
// checked, nothing written) or skipped, and the data the library reports is checksummed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rar4_test {

struct TestedFile {
  std::string name;
  int result = -1;              // RARProcessFile's code
  std::uint32_t headerCrc = 0;  // the header's FileCRC
  std::uint32_t dataCrc = 0;    // CRC32 of the data the callback got
  std::uint64_t dataSize = 0;
  bool tested = false;  // false: skipped
};

struct ArchiveRun {
  int openResult = -1;
  std::string comment;
  unsigned commentState = 0;
  std::vector<TestedFile> files;
  int endResult = -1;  // RARReadHeader's code that ended the walk
  int volumeChanges = 0;
};

// Tests the files for which `test(name)` is true and skips the others. `commentBufferSize`
// is the size of the archive comment buffer handed to the open.
ArchiveRun RunArchive(
    const std::string& path,
    const std::function<bool(const std::string&)>& test = [](const std::string&) { return true; },
    unsigned commentBufferSize = 0xFFFF);

// The fixture's path; empty when the fixtures are not there.
std::string Fixture(const std::string& name);

// A folder of its own under the system's temporary folder, removed with everything in it.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Writes `bytes` to the file `name` in the folder and returns its path.
  std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  std::string path_;
};

std::vector<std::uint8_t> ReadFile(const std::string& path);

}  // namespace rar4_test

// Skips the test when a fixture is missing.
#define REQUIRE_FIXTURE(path)                                      \
  do {                                                             \
    if ((path).empty()) {                                          \
      GTEST_SKIP() << "RAR fixtures not found beside the project"; \
    }                                                              \
  } while (false)
