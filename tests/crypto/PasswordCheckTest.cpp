// What a RAR 5 password check costs and decides while extracting: a wrong answer derives one
// key however many salts the archive holds, a handle derives keys for a few salts at most,
// an archive of one salt derives once; and a check value whose own checksum is damaged
// decides nothing, so the data's checksum does.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "Crc32.h"
#include "CryptoRun.h"
#include "RarWriter.h"
#include "archive/ByteCursor.h"
#include "archive/TextEncoding.h"
#include "archive/VolumeSet.h"
#include "crypto/Rar5Key.h"
#include "extract/Extractor.h"
#include "unrar.h"

namespace {

using namespace crypto_test;

const std::string kPassword = "right";

std::vector<mkrar::Item> Files(int count) {
  std::vector<mkrar::Item> items(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    items[i].name = "file" + std::to_string(i) + ".txt";
    items[i].data = "contents " + std::to_string(i);
  }
  return items;
}

fs::path WriteRar5(const TempDir& dir, int files, bool saltPerFile, bool encryptHeaders = false) {
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  options.password = kPassword;
  options.kdfCount = 4;
  options.saltPerFile = saltPerFile;
  options.encryptHeaders = encryptHeaders;
  const fs::path path = dir / "a.rar";
  mkrar::WriteArchive(path.string(), Files(files), options);
  return path;
}

struct CountedRun {
  std::vector<int> codes;  // each file's
  std::size_t derivations = 0;
};

// Extracts every file with the library's own layers, to count the key derivations.
CountedRun ExtractCounting(const fs::path& archive, const fs::path& into,
                           const std::string& password) {
  unrar::VolumeSet volumes;
  EXPECT_EQ(volumes.Open(archive.string()), 0);
  volumes.keyring().SetPassword(password);
  unrar::Extractor extractor(volumes);
  CountedRun run;
  while (volumes.NextEntry() == 0) {
    run.codes.push_back(
        extractor.Extract(into.string(), "", unrar::Utf8ToLocale(volumes.entry().name)));
  }
  run.derivations = volumes.keyring().derivations();
  return run;
}

TEST(PasswordCost, AnArchiveOfOneSaltDerivesOnce) {
  TempDir dir;
  const CountedRun run = ExtractCounting(WriteRar5(dir, 20, false), dir / "out", kPassword);
  EXPECT_EQ(run.codes, std::vector<int>(20, 0));
  EXPECT_EQ(run.derivations, 1u);
}

TEST(PasswordCost, AWrongAnswerCostsOneDerivationHoweverManySalts) {
  TempDir dir;
  const CountedRun run = ExtractCounting(WriteRar5(dir, 20, true), dir / "out", "wrong");
  EXPECT_EQ(run.codes, std::vector<int>(20, ERAR_BAD_PASSWORD));
  EXPECT_EQ(run.derivations, 1u);
  EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{});
}

TEST(PasswordCost, AHandleDerivesKeysForAFewSaltsThenRefusesWithItsOwnCode) {
  TempDir dir;
  const CountedRun run = ExtractCounting(WriteRar5(dir, 20, true), dir / "out", kPassword);
  const std::size_t few = unrar::Keyring::kMaxSalts;
  std::vector<int> expected(20, ERAR_KEY_LIMIT);
  std::fill_n(expected.begin(), few, 0);
  EXPECT_EQ(run.codes, expected);
  EXPECT_EQ(run.derivations, few);
  EXPECT_EQ(FilesBelow(dir / "out").size(), few);
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Flips a bit in byte `which` of every password check value of the clear headers (0 to 7 the
// value, 8 to 11 its checksum: either way its checksum no longer fits) and writes each such
// header's CRC32 again, so that only the check value is damaged. Returns how many were.
int DamageCheckValues(const fs::path& path, std::size_t which) {
  std::string text = Slurp(path);
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  int damaged = 0;
  for (std::size_t at = 8; at + 5 < bytes.size();) {
    unrar::ByteCursor cursor(std::span<const std::uint8_t>(bytes).subspan(at + 4));
    const std::uint64_t size = cursor.Vint();
    const std::size_t body = at + 4 + cursor.position();
    const std::size_t end = body + size;
    const std::uint64_t type = cursor.Vint();
    const std::uint64_t flags = cursor.Vint();
    if (flags & 0x0001) cursor.Vint();
    const std::uint64_t dataSize = (flags & 0x0002) ? cursor.Vint() : 0;
    if (!cursor.ok() || end > bytes.size()) break;
    for (std::size_t i = body; i + 12 <= end; ++i) {
      if (!unrar::crypto::CheckValueIntact(std::span<const std::uint8_t, 12>(&bytes[i], 12)))
        continue;
      bytes[i + which] ^= 0x01;
      const std::uint32_t crc = unrar::Crc32(&bytes[at + 4], end - at - 4);
      for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<std::uint8_t>(crc >> (8 * k));
      ++damaged;
      break;
    }
    if (type == 4) break;  // the headers behind an archive encryption header are encrypted
    at = end + dataSize;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return damaged;
}

TEST(DamagedCheckValue, FilesAreJudgedByTheirDataChecksum) {
  TempDir dir;
  const fs::path archive = WriteRar5(dir, 3, false);
  ASSERT_EQ(DamageCheckValues(archive, 11), 3);
  const CryptoRun right = ExtractWith(archive, dir / "right", kPassword);
  ASSERT_EQ(right.files.size(), 3u);
  for (const FileOutcome& file : right.files) EXPECT_EQ(file.code, 0) << file.name;
  EXPECT_EQ(Slurp(dir / "right" / "file2.txt"), "contents 2");
  // No check value to go by: the keyed data checksum shows the wrong key, as damage.
  const CryptoRun wrong = ExtractWith(archive, dir / "wrong", "wrong");
  ASSERT_EQ(wrong.files.size(), 3u);
  for (const FileOutcome& file : wrong.files) EXPECT_EQ(file.code, ERAR_BAD_DATA) << file.name;
  EXPECT_EQ(FilesBelow(dir / "wrong"), std::vector<std::string>{});
}

TEST(DamagedCheckValue, EncryptedHeadersAreJudgedByTheirChecksums) {
  TempDir dir;
  const fs::path archive = WriteRar5(dir, 3, false, true);
  ASSERT_EQ(DamageCheckValues(archive, 0), 1);  // the value: taken for a wrong password, if read
  const CryptoRun right = ExtractWith(archive, dir / "right", kPassword);
  EXPECT_EQ(right.endCode, ERAR_END_ARCHIVE);
  ASSERT_EQ(right.files.size(), 3u);
  for (const FileOutcome& file : right.files) EXPECT_EQ(file.code, 0) << file.name;
  const CryptoRun wrong = ExtractWith(archive, dir / "wrong", "wrong");
  EXPECT_TRUE(wrong.files.empty());
  EXPECT_EQ(wrong.endCode, ERAR_BAD_PASSWORD) << "a header that fails its checksum";
}

}  // namespace
