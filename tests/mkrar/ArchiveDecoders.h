// Decodes whole archives with each decoder the tests compare: libunarr's and ours (libunrar,
// every file tested, the data its callback gets kept).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mkrar_test {

struct DecodedFile {
  std::string name;
  std::string data;
  bool ok = false;  // libunarr: every byte came out; libunrar: RARProcessFile returned 0
};

std::vector<DecodedFile> DecodeWithLibunarr(const std::string& path);
std::vector<DecodedFile> DecodeWithLibunrar(const std::string& path);

// A folder of its own, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace mkrar_test
