// What the block reader learns from the headers of both formats, in one form.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unrar {

enum class ArchiveFormat { Rar4, Rar5 };

enum class LinkKind { None, Symlink, HardLink, FileCopy };

// What an encrypted entry's header says about its key: RAR 4 gives an 8-byte salt (AES-128,
// the IV comes from the key derivation); RAR 5 a 16-byte salt, the log2 iteration count, the
// IV and, optionally, a password check value.
struct EntryCipher {
  std::vector<std::uint8_t> salt;
  unsigned kdfCount = 0;
  std::array<std::uint8_t, 16> iv{};
  std::optional<std::array<std::uint8_t, 12>> checkValue;
  bool tweakedChecksums = false;  // the stored CRC32 and BLAKE2sp are keyed (RAR 5)
  bool oldSha1 = true;            // RAR 4: keys as the archiver's SHA-1 before version 36
};

struct Entry {
  ArchiveFormat format = ArchiveFormat::Rar4;
  std::string name;            // UTF-8, '/' between folders, as stored (nothing resolved)
  std::string storedName;      // the name field's bytes, before any conversion
  std::uint64_t packSize = 0;  // of this volume's part
  std::uint64_t unpSize = 0;
  bool unpSizeKnown = true;
  std::optional<std::uint32_t> crc;  // of the whole file in the last part, else of the part
  std::optional<std::array<std::uint8_t, 32>> blake2sp;
  std::uint32_t attributes = 0;
  std::uint8_t hostOs = 0;              // RAR 4's numbering: 0 MS-DOS, 2 Win32, 3 Unix ...
  std::uint32_t dosTime = 0;            // local time, MS-DOS format
  std::optional<std::int64_t> mtimeNs;  // UTC, nanoseconds since 1970
  std::uint8_t unpVer = 0;              // RAR 4's version needed to extract; 50 or 70 for RAR 5
  std::uint8_t method = 0;              // 0 stored, 1 fastest ... 5 best
  std::uint64_t dictionarySize = 0;
  bool wideDistances = false;   // RAR 5 data of RAR 7.0's algorithm (80 distance slots)
  std::uint16_t rar4Flags = 0;  // the raw RAR 4 file header flags
  bool isDirectory = false;
  bool solid = false;
  bool encrypted = false;
  std::optional<EntryCipher> cipher;  // with `encrypted`, when we can decrypt it (AES)
  bool splitBefore = false;
  bool splitAfter = false;
  bool unixHost = false;
  LinkKind link = LinkKind::None;
  std::string linkTarget;  // RAR 5 links; RAR 4 symlinks keep theirs in the data
  bool linkTargetIsDirectory = false;
  bool unsupportedLink = false;  // a Windows junction or an unknown redirection

  bool IsStored() const { return method == 0; }
  bool IsRar4Symlink() const {
    return format == ArchiveFormat::Rar4 && unixHost && (attributes & 0xF000) == 0xA000;
  }
};

}  // namespace unrar
