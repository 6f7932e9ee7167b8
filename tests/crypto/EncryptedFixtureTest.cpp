// The shared encrypted fixtures (made by the archiver itself): with the right password every
// file comes out with its CRC32; with no password every encrypted file, or the first header,
// fails with ERAR_MISSING_PASSWORD, with a wrong one with ERAR_BAD_PASSWORD (RAR 4 files,
// which have no check value, with ERAR_BAD_DATA), and nothing encrypted reaches the disk.
#include <gtest/gtest.h>

#include "CryptoRun.h"
#include "unrar.h"

namespace {

using namespace crypto_test;

struct Expected {
  std::string name;
  std::uint32_t crc;
  int code = 0;  // with the right password
};

struct FixtureCase {
  std::string archive;
  std::string password;
  bool encryptedHeaders;
  std::vector<Expected> files;
};

void PrintTo(const FixtureCase& fixture, std::ostream* out) { *out << fixture.archive; }

std::vector<Expected> Letters() {
  return {
      {"a.txt", 0xee5a6e55}, {"b.txt", 0xa9fa1485}, {"c.txt", 0x949a3d35}, {"d.txt", 0x26bae125}};
}
std::vector<Expected> Programs() {
  return {{"exe/test.exe", 0xcfb109c8},
          {"jpg/test.jpg", 0x088814e3},
          {"\xD1\x82\xD0\xB5\xD1\x81\xD1\x82.txt", 0x9bd160fa}};
}
std::vector<Expected> Stests() { return {{"stest1.txt", 0xc5b7e6a2}, {"stest2.txt", 0xc5b7e6a2}}; }

const FixtureCase kFixtures[] = {
    // d.txt has another password than b.txt.
    {"rar4_encrypted.rar",
     "password",
     false,
     {{"a.txt", 0xee5a6e55},
      {"b.txt", 0xa9fa1485},
      {"c.txt", 0x949a3d35},
      {"d.txt", 0x26bae125, ERAR_BAD_DATA}}},
    {"rar4_encrypted_headers.rar", "password", true, Letters()},
    {"rar4_aes_files.rar", "test", false, Programs()},
    {"rar4_aes_headers.rar", "test", true, Programs()},
    // Split over six volumes, the parts one CBC stream in pieces that are no whole blocks.
    {"rar4_aes_vols.part01.rar", "test", true, Programs()},
    {"rar4_aes_comment_headers.rar", "password", true, {{"file1.txt", 0}, {"file2.txt", 0}}},
    {"rar5_encrypted.rar", "password", false, Stests()},
    {"rar5_encrypted_headers.rar", "password", true, Letters()},
    {"rar5_aes_files.rar", "test", false, Programs()},  // keyed checksums
    {"rar5_aes_headers.rar", "test", true, Programs()},
    {"rar5_aes_headers_comment.rar", "password", true, Stests()},
};

class EncryptedFixtureTest : public testing::TestWithParam<FixtureCase> {
 protected:
  void SetUp() override {
    fixtures_ = RarFixtures();
    if (!fixtures_) GTEST_SKIP() << "RAR fixtures not found at " << INSTALL_FIXTURES_DIR;
  }
  fs::path Archive() const { return *fixtures_ / GetParam().archive; }

  std::optional<fs::path> fixtures_;
  TempDir dir_;
};

TEST_P(EncryptedFixtureTest, RightPasswordGivesEveryFileWithItsCrc) {
  const FixtureCase& fixture = GetParam();
  const CryptoRun run = ExtractWith(Archive(), dir_.path(), fixture.password);
  ASSERT_EQ(run.openResult, 0);
  EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);
  std::vector<std::string> written;
  for (const Expected& file : fixture.files) {
    ASSERT_EQ(run.Code(file.name), file.code) << file.name;
    if (file.code != 0) continue;
    written.push_back(file.name);
    EXPECT_EQ(FileCrc(dir_.path() / file.name), file.crc) << file.name;
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(FilesBelow(dir_.path()), written);
}

TEST_P(EncryptedFixtureTest, WrongOrMissingPasswordFailsWithItsCodeAndWritesNothingEncrypted) {
  const FixtureCase& fixture = GetParam();
  const bool rar4 = fixture.archive.starts_with("rar4");
  struct Attempt {
    std::optional<std::string> password;
    int headerCode;  // with encrypted headers
    int fileCode;    // an encrypted file's, with clear headers
  };
  for (const Attempt& attempt :
       {Attempt{"not the password", ERAR_BAD_PASSWORD, rar4 ? ERAR_BAD_DATA : ERAR_BAD_PASSWORD},
        Attempt{std::nullopt, ERAR_MISSING_PASSWORD, ERAR_MISSING_PASSWORD}}) {
    const std::string label = attempt.password.value_or("(none)");
    TempDir out;
    const CryptoRun run = ExtractWith(Archive(), out.path(), attempt.password);
    ASSERT_EQ(run.openResult, 0);
    std::vector<std::string> plain;
    if (fixture.encryptedHeaders) {
      // Not a quiet end: the first header read says why it cannot go on.
      EXPECT_TRUE(run.files.empty());
      EXPECT_EQ(run.endCode, attempt.headerCode) << label;
    } else {
      EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);
      for (const FileOutcome& file : run.files) {
        const bool encrypted = file.flags & RHDF_ENCRYPTED;
        EXPECT_EQ(file.code, encrypted ? attempt.fileCode : 0) << file.name << " " << label;
        const bool folder = (file.flags & RHDF_DIRECTORY) == RHDF_DIRECTORY;
        if (!encrypted && !folder) plain.push_back(file.name);
      }
    }
    EXPECT_EQ(FilesBelow(out.path()), plain) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, EncryptedFixtureTest, testing::ValuesIn(kFixtures),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                           std::string name = info.param.archive;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
