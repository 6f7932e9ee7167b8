// Archives that mkrar encrypts: both formats, per-file and with encrypted headers, single and
// in volumes, with a password over 28 UTF-16 units in letters beyond ASCII; a password set
// again after a failed header read; the password in force when a file is processed; and the
// old ciphers, which stay refused.
#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <iterator>
#include <random>

#include "CryptoRun.h"
#include "PackedEntry.h"
#include "RarWriter.h"
#include "archive/VolumeSet.h"
#include "unrar.h"

namespace {

using namespace crypto_test;

// 41 UTF-16 units, so the RAR 4 key derivation takes its long-password path.
const std::string kLongPassword =
    "L\xC3\xA4ngeres Passwort mit \xC3\xBC"
    "ber 28 Zeichen \xE2\x82\xAC!";
const std::string kShortPassword = "pw";

struct Layout {
  mkrar::Format format;
  bool encryptHeaders;
  std::uint64_t volumeSize;
};

void PrintTo(const Layout& layout, std::ostream* out) {
  *out << (layout.format == mkrar::Format::Rar4 ? "Rar4" : "Rar5")
       << (layout.encryptHeaders ? "Headers" : "Files") << (layout.volumeSize ? "Volumes" : "");
}

std::vector<mkrar::Item> Items() {
  std::vector<mkrar::Item> items(5);
  items[0].kind = mkrar::Item::Kind::Directory;
  items[0].name = "docs";
  items[1].name = "docs/readme.txt";
  items[1].data = "Read me first.\n";
  items[2].name = "data.bin";
  items[2].size = 100'000;  // split over volumes, in parts that are no whole AES blocks
  items[3].name = "empty.txt";
  items[4].kind = mkrar::Item::Kind::Symlink;
  items[4].name = "link";
  items[4].linkTarget = "data.bin";
  return items;
}

std::string Contents(const mkrar::Item& item) {
  if (!item.data.empty()) return item.data;
  std::string data(item.size, '\0');
  item.ReadData(0, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
  return data;
}

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// RAR 5 keys at the writers' usual count, or at a lower one that the reader must take from
// the archive (and that is quicker where many archives are read).
fs::path Write(const TempDir& dir, const Layout& layout, const std::string& password,
               unsigned kdfCount = 15) {
  mkrar::Options options;
  options.kdfCount = kdfCount;
  options.format = layout.format;
  options.volumeSize = layout.volumeSize;
  options.password = password;
  options.encryptHeaders = layout.encryptHeaders;
  const fs::path first = dir / (layout.volumeSize ? "set.part1.rar" : "one.rar");
  mkrar::WriteArchive(first.string(), Items(), options);
  return first;
}

class WrittenEncryptedTest : public testing::TestWithParam<Layout> {};

TEST_P(WrittenEncryptedTest, RightPasswordExtractsEverything) {
  for (const std::string& password : {kShortPassword, kLongPassword}) {
    TempDir dir;
    const CryptoRun run = ExtractWith(Write(dir, GetParam(), password), dir / "out", password);
    ASSERT_EQ(run.openResult, 0);
    EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);
    ASSERT_EQ(run.files.size(), 5u);
    for (const FileOutcome& file : run.files) EXPECT_EQ(file.code, 0) << file.name;
    for (const mkrar::Item& item : Items()) {
      if (item.kind != mkrar::Item::Kind::File) continue;
      EXPECT_EQ(Slurp(dir / "out" / item.name), Contents(item)) << item.name << " " << password;
    }
    EXPECT_EQ(fs::read_symlink(dir / "out" / "link"), "data.bin");
  }
}

TEST_P(WrittenEncryptedTest, WrongOrMissingPasswordGivesItsCodeAndWritesNoEncryptedFile) {
  TempDir dir;
  const fs::path archive = Write(dir, GetParam(), kLongPassword);
  const bool rar4 = GetParam().format == mkrar::Format::Rar4;
  // The long password less its last letter: only the key derivation can tell them apart.
  const std::string almost = kLongPassword.substr(0, kLongPassword.size() - 1);
  for (const std::optional<std::string>& password :
       {std::optional(almost), std::optional<std::string>()}) {
    const std::string label = password ? "wrong" : "missing";
    TempDir out;
    const CryptoRun run = ExtractWith(archive, out.path(), password);
    ASSERT_EQ(run.openResult, 0);
    if (GetParam().encryptHeaders) {
      EXPECT_TRUE(run.files.empty()) << label;
      EXPECT_EQ(run.endCode, password ? ERAR_BAD_PASSWORD : ERAR_MISSING_PASSWORD) << label;
      EXPECT_EQ(FilesBelow(out.path()), std::vector<std::string>{}) << label;
      continue;
    }
    EXPECT_EQ(run.endCode, ERAR_END_ARCHIVE);
    // RAR 4 has no check value: a wrong password shows as damaged data, and an empty file has
    // no data by which it shows, and comes out empty, as it is.
    const bool undetected = rar4 && password;
    for (const FileOutcome& file : run.files) {
      const bool encrypted = file.flags & RHDF_ENCRYPTED;
      EXPECT_EQ(encrypted, file.name != "docs" && file.name != "link") << file.name;
      const int code = !password ? ERAR_MISSING_PASSWORD : rar4 ? ERAR_BAD_DATA : ERAR_BAD_PASSWORD;
      const bool empty = undetected && file.name == "empty.txt";
      EXPECT_EQ(file.code, encrypted && !empty ? code : 0) << file.name << " " << label;
    }
    EXPECT_EQ(FilesBelow(out.path()),
              undetected ? std::vector<std::string>{"empty.txt"} : std::vector<std::string>{})
        << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WrittenEncryptedTest,
                         testing::Values(Layout{mkrar::Format::Rar4, false, 0},
                                         Layout{mkrar::Format::Rar4, true, 0},
                                         Layout{mkrar::Format::Rar4, true, 30'000},
                                         Layout{mkrar::Format::Rar5, false, 0},
                                         Layout{mkrar::Format::Rar5, true, 0},
                                         Layout{mkrar::Format::Rar5, false, 30'000},
                                         Layout{mkrar::Format::Rar5, true, 30'000}),
                         [](const testing::TestParamInfo<Layout>& info) {
                           std::ostringstream name;
                           PrintTo(info.param, &name);
                           return name.str();
                         });

TEST_P(WrittenEncryptedTest, DamagedArchiveGivesCodesAndOnlyRightFiles) {
  TempDir dir;
  const fs::path first = Write(dir, GetParam(), kShortPassword, 8);
  std::vector<fs::path> volumes;
  for (const auto& item : fs::directory_iterator(dir.path())) volumes.push_back(item.path());
  std::sort(volumes.begin(), volumes.end());
  std::vector<std::string> originals;
  for (const fs::path& volume : volumes) originals.push_back(Slurp(volume));
  std::mt19937 random(20261218);
  for (int round = 0; round < 25; ++round) {
    // A few flipped bits somewhere in one volume, headers and data alike.
    const std::size_t which = random() % volumes.size();
    std::string damaged = originals[which];
    for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips) {
      damaged[random() % damaged.size()] ^= static_cast<char>(1 << (random() % 8));
    }
    std::ofstream(volumes[which], std::ios::binary | std::ios::trunc) << damaged;
    TempDir out;
    const CryptoRun run = ExtractWith(first, out.path(), kShortPassword);
    std::ofstream(volumes[which], std::ios::binary | std::ios::trunc) << originals[which];
    for (const FileOutcome& file : run.files) {
      // A damaged salt or check value can look like a wrong password, nothing else.
      const bool known =
          (file.code >= 0 && file.code <= ERAR_SMALL_BUF) || file.code == ERAR_BAD_PASSWORD;
      EXPECT_TRUE(known) << file.name << ": " << file.code;
    }
    // Whatever came out under a final name is whole and right.
    for (const std::string& name : FilesBelow(out.path())) {
      const auto items = Items();
      const auto item = std::find_if(items.begin(), items.end(),
                                     [&](const mkrar::Item& i) { return i.name == name; });
      ASSERT_NE(item, items.end()) << name;
      EXPECT_EQ(Slurp(out.path() / name), Contents(*item)) << name << " round " << round;
    }
  }
}

// Compressed data (from the fixtures, encrypted and stored again by mkrar), single and split
// into parts that are no whole AES blocks, through our RAR 4 and RAR 5 decoders.
TEST(EncryptedFiles, CompressedDataDecryptsWholeAndAcrossVolumes) {
  const auto fixtures = RarFixtures();
  if (!fixtures) GTEST_SKIP() << "RAR fixtures not found at " << INSTALL_FIXTURES_DIR;
  struct Case {
    const char* fixture;
    const char* entry;
    mkrar::Format format;
  };
  for (const Case& c :
       {Case{"rar4_compressed.rar", "LibarchiveAddingTest.html", mkrar::Format::Rar4},
        Case{"rar5_compressed.rar", "test1.bin", mkrar::Format::Rar5}}) {
    mkrar::Item item;
    item.name = "packed.bin";
    item.packed = unrar_test::PackedEntry(*fixtures / c.fixture, c.entry);
    ASSERT_FALSE(item.packed->bytes.empty()) << c.fixture;
    for (const bool split : {false, true}) {
      TempDir dir;
      mkrar::Options options;
      options.format = c.format;
      options.password = kLongPassword;
      options.encryptHeaders = split;
      options.kdfCount = 8;
      options.volumeSize = split ? item.packed->bytes.size() / 3 + 157 : 0;
      mkrar::Item after;
      after.name = "after.txt";
      after.data = "a";
      const auto volumes =
          mkrar::WriteArchive((dir / "c.part1.rar").string(), {item, after}, options);
      if (split) {
        ASSERT_GE(volumes.size(), 3u);
      }
      const CryptoRun run = ExtractWith(volumes.front(), dir / "out", kLongPassword);
      ASSERT_EQ(run.files.size(), 2u) << c.fixture;
      EXPECT_EQ(run.Code("packed.bin"), 0) << c.fixture << " split " << split;
      EXPECT_EQ(FileCrc(dir / "out" / "packed.bin"), item.packed->crc) << c.fixture;
      EXPECT_EQ(Slurp(dir / "out" / "after.txt"), "a");
    }
  }
}

// Opens the archive; the caller walks it.
class Handle {
 public:
  explicit Handle(const fs::path& archive) : name_(archive.string()) {
    RAROpenArchiveData open{};
    open.ArcName = name_.data();
    open.OpenMode = RAR_OM_EXTRACT;
    handle_ = RAROpenArchive(&open);
  }
  ~Handle() {
    if (handle_) RARCloseArchive(handle_);
  }
  RARHANDLE get() const { return handle_; }
  void SetPassword(std::string password) { RARSetPassword(handle_, password.data()); }
  int ReadHeader() { return RARReadHeader(handle_, &header_); }
  int Extract(const fs::path& into) {
    std::string path = into.string();
    return RARProcessFile(handle_, RAR_EXTRACT, path.data(), nullptr);
  }
  std::string FileName() const { return header_.FileName; }

 private:
  std::string name_;
  RARHANDLE handle_ = nullptr;
  RARHeaderData header_{};
};

TEST(EncryptedHeaders, HeaderReadSucceedsOnceTheRightPasswordFollowsAFailedOne) {
  for (const mkrar::Format format : {mkrar::Format::Rar4, mkrar::Format::Rar5}) {
    TempDir dir;
    Handle archive(Write(dir, {format, true, 0}, kShortPassword));
    ASSERT_NE(archive.get(), nullptr);
    EXPECT_EQ(archive.ReadHeader(), ERAR_MISSING_PASSWORD);
    archive.SetPassword("wrong");
    EXPECT_EQ(archive.ReadHeader(), ERAR_BAD_PASSWORD);
    archive.SetPassword(kShortPassword);
    ASSERT_EQ(archive.ReadHeader(), 0);
    EXPECT_EQ(archive.FileName(), "docs");
    int files = 1;
    while (archive.ReadHeader() == 0) {
      EXPECT_EQ(archive.Extract(dir / "out"), 0) << archive.FileName();
      ++files;
    }
    EXPECT_EQ(files, 5);
    EXPECT_EQ(Slurp(dir / "out" / "docs" / "readme.txt"), "Read me first.\n");
  }
}

TEST(EncryptedFiles, ThePasswordInForceWhenAFileIsProcessedDecryptsIt) {
  for (const mkrar::Format format : {mkrar::Format::Rar4, mkrar::Format::Rar5}) {
    TempDir dir;
    Handle archive(Write(dir, {format, false, 0}, kLongPassword));
    archive.SetPassword("wrong");
    ASSERT_EQ(archive.ReadHeader(), 0);  // docs
    ASSERT_EQ(archive.ReadHeader(), 0);  // docs/readme.txt
    EXPECT_EQ(archive.Extract(dir / "out"),
              format == mkrar::Format::Rar4 ? ERAR_BAD_DATA : ERAR_BAD_PASSWORD);
    ASSERT_EQ(archive.ReadHeader(), 0);  // data.bin
    archive.SetPassword(kLongPassword);
    EXPECT_EQ(archive.Extract(dir / "out"), 0);
    EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{"data.bin"});
  }
}

// mkrar and the library cut a long password alike, at 127 UTF-16 units: an archive written
// with 200 characters opens with its first 127, 128 or all 200, not with 126.
TEST(EncryptedFiles, APasswordCountsToIts127thCharacter) {
  std::string password;
  for (int i = 0; i < 200; ++i) password += static_cast<char>('A' + i * 7 % 26);
  for (const mkrar::Format format : {mkrar::Format::Rar4, mkrar::Format::Rar5}) {
    for (const std::size_t length : {126u, 127u, 128u, 200u}) {
      TempDir dir;
      mkrar::Item item;
      item.name = "file.txt";
      item.data = "written with a long password";
      mkrar::Options options;
      options.format = format;
      options.password = password;
      options.kdfCount = 8;
      mkrar::WriteArchive((dir / "long.rar").string(), {item}, options);
      const CryptoRun run = ExtractWith(dir / "long.rar", dir / "out", password.substr(0, length));
      ASSERT_EQ(run.files.size(), 1u);
      // RAR 5's check value names a wrong password; RAR 4 has none, so its data fails.
      const int wrong = format == mkrar::Format::Rar4 ? ERAR_BAD_DATA : ERAR_BAD_PASSWORD;
      EXPECT_EQ(run.files[0].code, length >= 127 ? 0 : wrong)
          << (format == mkrar::Format::Rar4 ? "RAR 4, " : "RAR 5, ") << length;
    }
  }
}

TEST(EncryptedFiles, OldCiphersAreRefusedEvenWithAPassword) {
  TempDir dir;
  mkrar::Item old;
  old.name = "old.txt";
  old.data = "stored by an archiver before AES";
  old.markEncrypted = true;  // RAR 4, unpack version 2.0, no salt: not AES
  mkrar::WriteArchive((dir / "old.rar").string(), {old}, {});
  const CryptoRun run = ExtractWith(dir / "old.rar", dir / "out", std::string("password"));
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].code, ERAR_UNKNOWN_FORMAT);
  EXPECT_EQ(FilesBelow(dir / "out"), std::vector<std::string>{});
}

}  // namespace
