// The real RAR 1.5 and RAR 2.0 archives of the shared fixtures, with their files' CRC32s.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace old_methods_test {

// Lists the archives and what each must extract to, for value-parameterized tests. OldFixtures
// builds the table once; PrintTo and FixtureName turn an entry into readable test output and a
// test name.
struct OldFixture {
  std::string archive;                         // first volume
  std::vector<std::string> volumes;            // all of them, the first included
  std::map<std::string, std::uint32_t> files;  // name → CRC32; other entries are folders
  std::string comment;
};

// The function-local statics are built on the first call and live to the end of the program, so
// the reference stays valid.
inline const std::vector<OldFixture>& OldFixtures() {
  static const std::map<std::string, std::uint32_t> samples15{
      {"EXE/TEST.EXE", 0xcfb109c8}, {"JPG/TEST.JPG", 0x088814e3}, {"TECT.TXT", 0x9bd160fa}};
  static const std::map<std::string, std::uint32_t> samples20{
      {"exe/test.exe", 0xcfb109c8}, {"jpg/test.jpg", 0x088814e3}, {"тест.txt", 0x9bd160fa}};
  static const std::vector<OldFixture> fixtures{
      {"rar15_files.rar", {"rar15_files.rar"}, samples15, ""},
      {"rar15_comment.rar",
       {"rar15_comment.rar"},
       {{"FILE1.TXT", 0xe27f07a9}, {"FILE2.TXT", 0x3c4306f7}},
       "RARcomment -----"},
      {"rar20_files.rar", {"rar20_files.rar"}, samples20, ""},
      {"rar20_vols.rar",
       {"rar20_vols.rar", "rar20_vols.r00", "rar20_vols.r01", "rar20_vols.r02", "rar20_vols.r03",
        "rar20_vols.r04", "rar20_vols.r05"},
       samples20,
       ""},
      {"rar20_comment.rar",
       {"rar20_comment.rar"},
       {{"FILE1.TXT", 0x7a197dba}, {"FILE2.TXT", 0x785fc3e3}},
       "RARcomment"},
      {"rar20_unix_owner.rar", {"rar20_unix_owner.rar"}, {{"file.txt", 0x7e3265a8}}, ""},
  };
  return fixtures;
}

// GoogleTest finds this by argument-dependent lookup and prints the archive's name in place of the
// raw bytes.
inline void PrintTo(const OldFixture& fixture, std::ostream* out) { *out << fixture.archive; }

inline std::string FixtureName(const OldFixture& fixture) {
  return fixture.archive.substr(0, fixture.archive.size() - 4);
}

}  // namespace old_methods_test
