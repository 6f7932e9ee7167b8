// RAR 5 archives through the library's public interface: every RAR 5 fixture against
// libarchive's reading of it, damage and cuts at every block of the fixtures' compressed
// files, and solid streams of encrypted files or of unknown size, made from the fixtures'
// packed data.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>

#include "Compress.h"
#include "HandMadeStream.h"
#include "PackedEntry.h"
#include "RarWriter.h"
#include "TestSupport.h"
#include "archive/VolumeSet.h"
#include "unrar.h"

namespace rar5_test {
namespace {

namespace fs = std::filesystem;
using unrar_test::FixturesDir;
using unrar_test::ReadFile;
using unrar_test::TempDir;

// Each file's contents as libarchive reads them (empty when it cannot).
std::map<std::string, std::string> ReadWithLibarchive(const std::vector<std::string>& volumes) {
  std::map<std::string, std::string> files;
  archive* reader = archive_read_new();
  archive_read_support_format_rar5(reader);
  std::vector<const char*> names;
  for (const auto& v : volumes) names.push_back(v.c_str());
  names.push_back(nullptr);
  if (archive_read_open_filenames(reader, names.data(), 10240) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      if (archive_entry_filetype(entry) != AE_IFREG) continue;
      std::string data;
      char buffer[65536];
      la_ssize_t n;
      while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
        data.append(buffer, static_cast<std::size_t>(n));
      }
      if (n == 0) files[archive_entry_pathname(entry)] = data;
    }
  }
  archive_read_free(reader);
  return files;
}

TEST(Rar5ArchiveTest, EveryFixtureDecodesAsLibarchiveReadsIt) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  int compared = 0;
  for (const auto& file : fs::directory_iterator(*fixtures)) {
    const std::string name = file.path().filename().string();
    if (name.rfind("rar5_", 0) != 0 || name.find(".part") != std::string::npos) continue;
    std::vector<std::string> volumes = {file.path().string()};
    if (name == "rar5_vols.part1.rar") {
      volumes = {file.path().string(), (*fixtures / "rar5_vols.part2.rar").string(),
                 (*fixtures / "rar5_vols.part3.rar").string()};
    }
    const auto theirs = ReadWithLibarchive(volumes);
    TempDir dir;
    const auto ours = unrar_test::RunArchive(volumes.front(), dir.path());
    for (const auto& [path, data] : theirs) {
      const auto* result = ours.Find(path);
      ASSERT_NE(result, nullptr) << name << ": " << path;
      // Without the password an encrypted file fails; libarchive hands out its ciphertext.
      const bool encrypted =
          name.find("aes") != std::string::npos || name.find("encrypted") != std::string::npos;
      if (encrypted && result->code == ERAR_MISSING_PASSWORD) continue;
      EXPECT_EQ(result->code, 0) << name << ": " << path;
      EXPECT_EQ(ReadFile(dir / path), data) << name << ": " << path;
      ++compared;
    }
  }
  EXPECT_GE(compared, 10);
}

// Where a compressed file's blocks lie in an archive: the offset of each block's header and
// of its data's middle and last byte.
struct BlockSpots {
  std::vector<std::size_t> spots;
};

BlockSpots FindBlocks(const std::string& archive, const std::string& packed) {
  BlockSpots found;
  const std::size_t at = archive.find(packed);
  if (at == std::string::npos) return found;
  for (std::size_t block = 0; block + 3 <= packed.size();) {
    const auto flags = static_cast<std::uint8_t>(packed[block]);
    const int sizeBytes = ((flags >> 3) & 7) + 1;
    std::size_t size = 0;
    for (int i = 0; i < sizeBytes; ++i) {
      size |=
          std::size_t{static_cast<std::uint8_t>(packed[block + 2 + static_cast<std::size_t>(i)])}
          << (8 * i);
    }
    const std::size_t data = block + 2 + static_cast<std::size_t>(sizeBytes);
    for (const std::size_t spot : {block, block + 1, data, data + size / 2})
      found.spots.push_back(at + spot);
    block = data + size;
    if (flags & 0x40) break;
  }
  return found;
}

// Damages, then cuts, `original` at each of `spots` (offsets in a compressed file's data),
// and runs the result: the file at `entry` fails with a code, unless the damage left its
// output as it was (bits that only choose between equal matches), and what is left are the
// files that came out whole.
void ExpectDamageFails(const std::string& original, const std::vector<std::size_t>& spots,
                       const std::string& entry, const std::string& label) {
  TempDir whole;
  unrar_test::WriteFile(whole / "a.rar", original);
  ASSERT_EQ(unrar_test::RunArchive(whole / "a.rar", whole / "out").Find(entry)->code, 0) << label;
  const std::string contents = ReadFile(whole / "out" / entry);
  for (const std::size_t spot : spots) {
    for (const bool cut : {false, true}) {
      TempDir dir;
      std::string damaged = original;
      if (cut) {
        damaged.resize(spot);
      } else {
        damaged[spot] =
            static_cast<char>(~damaged[spot]);  // every bit, the last byte's used ones too
      }
      unrar_test::WriteFile(dir / "a.rar", damaged);
      const auto run = unrar_test::RunArchive(dir / "a.rar", dir / "out");
      const std::string where =
          label + ": " + entry + (cut ? " cut at " : " damaged at ") + std::to_string(spot);
      const auto* result = run.Find(entry);
      // A cut before the file's header ends the archive before it.
      if (result != nullptr && result->code == 0 && !cut) {
        EXPECT_EQ(ReadFile(dir / "out" / entry), contents) << where;
      } else if (result != nullptr) {
        EXPECT_TRUE(result->code == ERAR_BAD_DATA || result->code == ERAR_EREAD)
            << where << ": " << result->code;
      }
      for (const std::string& left : unrar_test::ListTree(dir / "out")) {
        const auto* placed = run.Find(left);
        EXPECT_TRUE(placed != nullptr && placed->code == 0) << where << ": " << left;
      }
    }
  }
}

TEST(Rar5ArchiveTest, DamageAndCutsAtEveryBlockOfTheFixturesFailTheFileAndLeaveNothing) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  for (const char* fixture : {"rar5_compressed.rar", "rar5_solid.rar", "rar5_comment.rar"}) {
    const std::string original = ReadFile(*fixtures / fixture);
    unrar::VolumeSet volumes;
    ASSERT_EQ(volumes.Open((*fixtures / fixture).string()), 0);
    std::vector<std::string> names;
    while (volumes.NextEntry() == 0) {
      if (!volumes.entry().IsStored()) names.push_back(volumes.entry().name);
      volumes.SkipData();
    }
    for (const std::string& entry : names) {
      const auto packed = unrar_test::PackedEntry(*fixtures / fixture, entry);
      const BlockSpots blocks = FindBlocks(original, packed.bytes);
      ASSERT_FALSE(blocks.spots.empty()) << fixture << ": " << entry;
      ExpectDamageFails(original, blocks.spots, entry, fixture);
    }
  }
}

TEST(Rar5ArchiveTest, DamageAndCutsAtEveryBlockOfWrittenStreamsFailTheFileAndLeaveNothing) {
  // Small blocks, each with its own tables, in a solid stream of text and filtered code, as
  // RAR 5.0 and RAR 7.0 data.
  for (const bool rar7 : {false, true}) {
    std::vector<mkrar::Item> items(2);
    items[0].name = "text.txt";
    for (std::uint32_t seed = 7; items[0].data.size() < 20000;) {
      seed = seed * 1103515245u + 12345u;
      items[0].data += "line " + std::to_string(seed % 100000) + " of a text\n";
    }
    items[1].name = "code.bin";
    for (std::uint32_t i = 0, seed = 1; i < 12000; ++i) {
      seed = seed * 1103515245u + 12345u;
      items[1].data += static_cast<char>(seed % 9 == 0 ? 0xE8 : (seed >> 16) % 64);
    }
    mkrar::Compression compression;
    compression.method = mkrar::Method::Rar5;
    compression.solid = true;
    compression.rar7 = rar7;
    compression.blockSymbols = 600;
    compression.filter = mkrar::ParseFilter("e8");
    mkrar::Compress(items, compression);
    TempDir dir;
    mkrar::Options options;
    options.format = mkrar::Format::Rar5;
    const auto written = mkrar::WriteArchive((dir / "w.rar").string(), items, options);
    const std::string original = ReadFile(written.front());
    ASSERT_EQ(unrar_test::RunArchive(written.front(), dir / "whole").files.size(), 2u);
    for (const mkrar::Item& item : items) {
      const std::size_t at = original.find(item.packed->bytes);
      ASSERT_NE(at, std::string::npos) << item.name;
      ASSERT_GT(item.packed->blockEnds.size(), 2u) << item.name;
      std::vector<std::size_t> spots;
      std::uint64_t start = 0;
      for (const std::uint64_t end : item.packed->blockEnds) {
        for (const std::uint64_t spot : {start, start + 1, (start + end) / 2, end - 1}) {
          spots.push_back(at + spot);
        }
        start = end;
      }
      ExpectDamageFails(original, spots, item.name, rar7 ? "RAR 7.0 data" : "RAR 5.0 data");
    }
  }
}

void PutVint(std::string& out, std::uint64_t value) {
  do {
    out += static_cast<char>((value & 0x7F) | (value > 0x7F ? 0x80 : 0));
    value >>= 7;
  } while (value != 0);
}

// A RAR 5 header block of `body` (the type field on), with its checksum and size.
std::string Header(const std::string& body) {
  std::string sized;
  PutVint(sized, body.size());
  sized += body;
  const std::uint32_t crc = unrar_test::Crc32(sized);
  std::string block;
  for (int i = 0; i < 4; ++i) block += static_cast<char>(crc >> (8 * i));
  return block + sized;
}

// Rewrites the fields of each file header of a RAR 5 archive without encrypted headers:
// `edit` gets the header's index, its file flags and its compression information and may
// change them; the header is then written again with its new size and checksum.
void EditFileHeaders(std::string& bytes,
                     const std::function<void(int, std::uint64_t&, std::uint64_t&)>& edit) {
  auto vint = [&](std::size_t& at) {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<std::uint8_t>(bytes.at(at++));
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80)) return value;
    }
  };
  int index = 0;
  for (std::size_t block = 8; block < bytes.size();) {
    std::size_t at = block + 4;
    const std::uint64_t headerSize = vint(at);
    const std::size_t header = at;
    const std::size_t headerEnd = header + headerSize;
    const std::uint64_t type = vint(at);
    const std::uint64_t flags = vint(at);
    if (flags & 1) vint(at);
    const std::uint64_t dataSize = (flags & 2) ? vint(at) : 0;
    if (type == 2) {
      const std::size_t flagsAt = at;
      std::uint64_t fileFlags = vint(at);
      const std::size_t sizesAt = at;
      vint(at);  // unpacked size
      vint(at);  // attributes
      if (fileFlags & 2) at += 4;
      if (fileFlags & 4) at += 4;
      const std::size_t compressionAt = at;
      std::uint64_t compression = vint(at);
      edit(index++, fileFlags, compression);
      std::string body = bytes.substr(header, flagsAt - header);
      PutVint(body, fileFlags);
      body += bytes.substr(sizesAt, compressionAt - sizesAt);
      PutVint(body, compression);
      body += bytes.substr(at, headerEnd - at);
      const std::string rebuilt = Header(body);
      bytes.replace(block, headerEnd - block, rebuilt);
      block += rebuilt.size() + dataSize;
      continue;
    }
    if (type == 5) break;
    block = headerEnd + dataSize;
  }
}

struct Outcome {
  std::string name;
  int code;
  std::uint32_t crc;
};

// Tests every file of the archive with `password` and reads back the CRC32s of the extracted
// files.
std::vector<Outcome> ExtractAll(const fs::path& archive, const fs::path& into,
                                const std::string& password) {
  std::string name = archive.string();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  std::vector<Outcome> outcomes;
  if (handle == nullptr) return outcomes;
  std::string pw = password;
  if (!pw.empty()) RARSetPassword(handle, pw.data());
  std::string dest = into.string();
  RARHeaderData header{};
  while (RARReadHeader(handle, &header) == 0) {
    const int code = RARProcessFile(handle, RAR_EXTRACT, dest.data(), nullptr);
    const fs::path out = into / header.FileName;
    outcomes.push_back(
        {header.FileName, code, fs::exists(out) ? unrar_test::Crc32(ReadFile(out)) : 0});
  }
  RARCloseArchive(handle);
  return outcomes;
}

TEST(Rar5ArchiveTest, SolidStreamsOfEncryptedFilesOrOfUnknownSizeDecodeWhole) {
  const auto fixtures = FixturesDir();
  if (!fixtures) GTEST_SKIP() << "fixture archives not found at " << INSTALL_FIXTURES_DIR;
  const fs::path solid = *fixtures / "rar5_solid.rar";
  std::vector<mkrar::Item> items;
  for (const char* name :
       {"test.bin", "test1.bin", "test2.bin", "test3.bin", "test4.bin", "test5.bin", "test6.bin"}) {
    mkrar::Item item;
    item.name = name;
    item.packed = unrar_test::PackedEntry(solid, name);
    items.push_back(item);
  }
  struct Case {
    const char* name;
    bool encrypted;
    bool unknownSize;
  };
  for (const Case c : {Case{"encrypted", true, false}, Case{"unknown size", false, true},
                       Case{"encrypted, unknown size", true, true}}) {
    TempDir dir;
    mkrar::Options options;
    options.format = mkrar::Format::Rar5;
    if (c.encrypted) {
      options.password = "secret";
      options.kdfCount = 4;
    }
    const auto written = mkrar::WriteArchive((dir / "s.rar").string(), items, options);
    std::string bytes = ReadFile(written.front());
    EditFileHeaders(bytes, [&](int index, std::uint64_t& fileFlags, std::uint64_t& compression) {
      if (index > 0) compression |= 0x40;
      if (c.unknownSize) fileFlags |= 0x0008;
    });
    unrar_test::WriteFile(dir / "s.rar", bytes);
    const auto outcomes = ExtractAll(dir / "s.rar", dir / "out", options.password);
    ASSERT_EQ(outcomes.size(), items.size()) << c.name;
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(outcomes[i].code, 0) << c.name << ": " << outcomes[i].name;
      EXPECT_EQ(outcomes[i].crc, items[i].packed->crc) << c.name << ": " << outcomes[i].name;
    }
  }
}

TEST(Rar5ArchiveTest, AWindowTheMachineCannotGiveIsOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve terabytes of address space: no limit can be set";
#endif
  std::vector<mkrar::Item> items(1);
  items[0].name = "a.txt";
  items[0].data = std::string(5000, 'a') + "b";
  mkrar::Compression compression;
  compression.method = mkrar::Method::Rar5;
  mkrar::Compress(items, compression);
  TempDir dir;
  mkrar::Options options;
  options.format = mkrar::Format::Rar5;
  const auto written = mkrar::WriteArchive((dir / "m.rar").string(), items, options);
  for (const bool unknownSize : {false, true}) {
    std::string bytes = ReadFile(written.front());
    // A 1 TiB dictionary (RAR 7.0's layout, RAR 5.0 data).
    EditFileHeaders(bytes, [&](int, std::uint64_t& fileFlags, std::uint64_t& compression) {
      compression = 1 | 0x100000 | 23u << 10 | (compression & 0x380);
      if (unknownSize) fileFlags |= 0x0008;
    });
    unrar_test::WriteFile(dir / "m.rar", bytes);
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit limit{std::uint64_t{2} << 30, std::uint64_t{2} << 30};
      ::setrlimit(RLIMIT_AS, &limit);
      const fs::path out = dir / (unknownSize ? "unknown" : "known");
      const auto run = unrar_test::RunArchive(dir / "m.rar", out);
      // Of known size, the small file needs a small window only.
      const int expected = unknownSize ? ERAR_NO_MEMORY : 0;
      const bool right = run.files.size() == 1 && run.files[0].code == expected &&
                         fs::exists(out / "a.txt") == !unknownSize;
      _exit(right ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "unknown size " << unknownSize;
  }
}

TEST(Rar5ArchiveTest, DictionaryFieldsOfBothAlgorithmVersions) {
  struct Case {
    std::uint64_t compression;  // the method bits aside
    std::uint64_t dictionary;
    bool wide;
  };
  const Case cases[] = {
      {0u << 10, 128u << 10, false},
      {15u << 10, std::uint64_t{4} << 30, false},
      // Version 1: the fraction in 1/32 steps, and the flag of version 0 data.
      {1 | 5u << 10 | 16u << 15, (4u << 20) + (2u << 20), true},
      {1 | 19u << 10 | 31u << 15, (std::uint64_t{64} << 30) + (std::uint64_t{62} << 30), true},
      {1 | 5u << 10 | 0x100000, 4u << 20, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    mkrar::Options options;
    options.format = mkrar::Format::Rar5;
    mkrar::Item item;
    item.name = "a.txt";
    item.data = "a";
    const auto written = mkrar::WriteArchive((dir / "d.rar").string(), {item}, options);
    std::string bytes = ReadFile(written.front());
    EditFileHeaders(bytes, [&](int, std::uint64_t&, std::uint64_t& compression) {
      compression = c.compression | 3u << 7;
    });
    unrar_test::WriteFile(dir / "d.rar", bytes);
    unrar::VolumeSet volumes;
    ASSERT_EQ(volumes.Open((dir / "d.rar").string()), 0);
    ASSERT_EQ(volumes.NextEntry(), 0);
    EXPECT_EQ(volumes.entry().dictionarySize, c.dictionary) << std::hex << c.compression;
    EXPECT_EQ(volumes.entry().wideDistances, c.wide) << std::hex << c.compression;
  }
}

TEST(Rar5ArchiveTest, ACompressedCommentIsDecoded) {
  StreamWriter w;
  w.Literals("A comment: compressed, ");
  w.Match(24, 12);  // "compressed, " twice more
  w.Literals("end.\n");
  w.EndBlock(true);
  const std::string text(w.expected().begin(), w.expected().end());
  ASSERT_EQ(text, "A comment: compressed, compressed, compressed, end.\n");
  const std::string packed(w.stream().begin(), w.stream().end());

  std::string archive("Rar!\x1a\x07\x01\x00", 8);
  archive += Header(std::string("\x01\x00\x00", 3));  // main header: no flags
  std::string service;
  PutVint(service, 3);       // service header
  PutVint(service, 0x0002);  // with data
  PutVint(service, packed.size());
  PutVint(service, 0x0004);  // a CRC32
  PutVint(service, text.size());
  PutVint(service, 0);  // attributes
  const std::uint32_t crc = unrar_test::Crc32(text);
  for (int i = 0; i < 4; ++i) service += static_cast<char>(crc >> (8 * i));
  PutVint(service, 3 << 7);  // method 3, 128 KB dictionary
  PutVint(service, 0);       // Windows
  PutVint(service, 3);
  service += "CMT";
  archive += Header(service) + packed;
  archive += Header(std::string("\x05\x00\x00", 3));

  TempDir dir;
  unrar_test::WriteFile(dir / "c.rar", archive);
  const auto run = unrar_test::RunArchive(dir / "c.rar", "");
  EXPECT_EQ(run.commentState, 1u);
  EXPECT_EQ(run.comment, text);
}

}  // namespace
}  // namespace rar5_test
