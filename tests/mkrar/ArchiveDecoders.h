// Decodes whole archives with each decoder the tests compare: libunarr's (RAR 4), libarchive's
// (RAR 5) and ours (libunrar, every file tested, the data its callback gets kept).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mkrar_test {

struct DecodedFile {
  std::string name;
  std::string data;
  bool ok = false;    // libunarr, libarchive: every byte came out; libunrar: RARProcessFile
                      // returned 0
  int code = 0;       // libunrar: what RARProcessFile returned
  std::string error;  // libarchive: its message on failure
};

std::vector<DecodedFile> DecodeWithLibunarr(const std::string& path);
// `password` empty: none set.
std::vector<DecodedFile> DecodeWithLibunrar(const std::string& path,
                                            const std::string& password = {});
// Every volume of the set, in order. Files (not folders) only; it stops at the first error.
std::vector<DecodedFile> DecodeWithLibarchive(const std::vector<std::string>& volumes);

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
