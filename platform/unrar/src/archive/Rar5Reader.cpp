/*
 * Reads RAR 5 headers one at a time into MainHeader and Block values, leaving the data after a
 * header unread. ReadMain has to come first: an encryption header there fills headerCipher_, and
 * from then on ReadBlock decrypts every header and delivers the main header as a block of its own.
 * Clear or encrypted, the bytes end up in a RawHeader whose CRC has been checked; ReadCommonFields
 * then reads the shared part and the header type picks the parser for the rest. File and service
 * headers finish with the extra area, whose records add to or replace the basic fields.
 */
#include "archive/Rar5Reader.h"

#include <algorithm>

#include "Crc32.h"
#include "archive/ByteCursor.h"
#include "archive/DosTime.h"
#include "crypto/AesCbc.h"

namespace unrar {

namespace {

enum HeaderType : std::uint64_t { kMain = 1, kFile = 2, kService = 3, kCrypt = 4, kEnd = 5 };

constexpr std::uint64_t kHasExtra = 0x0001;
constexpr std::uint64_t kHasData = 0x0002;
constexpr std::uint64_t kSkipIfUnknown = 0x0004;
constexpr std::uint64_t kSplitBefore = 0x0008;
constexpr std::uint64_t kSplitAfter = 0x0010;
constexpr std::size_t kMaxHeaderSize = 2 * 1024 * 1024;
// Windows FILETIME counts from 1601; this is the distance to 1970, 134,774 days of 86,400 seconds.
constexpr std::int64_t kFiletimeToUnixSeconds = 11'644'473'600;

// One header: its raw bytes (CRC field included) and the fields every type shares.
struct RawHeader {
  std::vector<std::uint8_t> bytes;
  std::size_t bodyStart = 0;  // offset of the Header type field
  std::uint64_t type = 0;
  std::uint64_t flags = 0;
  // The extra area is the last extraSize bytes of the header itself.
  std::uint64_t extraSize = 0;
  // Bytes that follow the header in the volume; they are not part of `bytes`.
  std::uint64_t dataSize = 0;
};

std::uint32_t StoredCrc(const std::vector<std::uint8_t>& bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Covers everything after the 4-byte CRC field, including the size field. The vector must hold at
// least those 4 bytes.
bool CrcMatches(const std::vector<std::uint8_t>& bytes) {
  return Crc32(bytes.data() + 4, bytes.size() - 4) == StoredCrc(bytes);
}

ReadStatus ReadRawHeader(VolumeFile& file, RawHeader& header) {
  auto& bytes = header.bytes;
  bytes.resize(4);
  const std::ptrdiff_t n = file.Read(bytes.data(), 4);
  if (n < 0) return ReadStatus::ReadError;
  if (n == 0) return ReadStatus::EndOfFile;
  if (n < 4) return ReadStatus::Damaged;
  std::uint64_t size = 0;
  // The size field has no known length, so it is read byte by byte until one lacks the top bit.
  // Bytes 0x85 0x01 give 5 + (1 << 7) = 133. Each byte is also kept in `bytes`, because the CRC
  // covers it.
  for (int i = 0;; ++i) {
    std::uint8_t byte = 0;
    const std::ptrdiff_t m = file.Read(&byte, 1);
    if (m < 0) return ReadStatus::ReadError;
    if (m == 0 || i == 3) return ReadStatus::Damaged;  // headers are at most 2 MiB
    bytes.push_back(byte);
    size |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
    if ((byte & 0x80) == 0) break;
  }
  // The type and the flags take at least one byte each, so 2 is the smallest possible body.
  if (size < 2 || size > kMaxHeaderSize) return ReadStatus::Damaged;
  header.bodyStart = bytes.size();
  bytes.resize(header.bodyStart + size);
  const std::ptrdiff_t m = file.Read(bytes.data() + header.bodyStart, size);
  if (m < 0) return ReadStatus::ReadError;
  if (static_cast<std::uint64_t>(m) < size) return ReadStatus::Damaged;
  return CrcMatches(bytes) ? ReadStatus::Ok : ReadStatus::Damaged;
}

// An encrypted header: a fresh IV, then the header in AES-256-CBC padded to whole blocks.
ReadStatus ReadEncryptedRawHeader(VolumeFile& file, const std::array<std::uint8_t, 32>& key,
                                  RawHeader& header) {
  std::array<std::uint8_t, 16> iv{};
  const std::ptrdiff_t n = file.Read(iv.data(), iv.size());
  if (n < 0) return ReadStatus::ReadError;
  if (n == 0) return ReadStatus::EndOfFile;
  if (n < 16) return ReadStatus::Damaged;
  crypto::AesCbc cipher(crypto::AesCbc::Direction::Decrypt, key, iv);
  std::vector<std::uint8_t> sealed(16);
  auto& bytes = header.bytes;
  bytes.resize(16 + 15);
  std::ptrdiff_t m = file.Read(sealed.data(), sealed.size());
  if (m < 0) return ReadStatus::ReadError;
  if (m < 16) return ReadStatus::Damaged;
  cipher.Update(sealed.data(), sealed.size(), bytes.data());
  // Skips the CRC; the 12 bytes left of the first block have room for the longest Vint, 10 bytes.
  ByteCursor cursor(std::span<const std::uint8_t>(bytes).subspan(4, 12));
  const std::uint64_t size = cursor.Vint();
  // An impossible size is what a wrong key usually produces, so it is reported as such. ReadBlock
  // turns it into damage when the password is already confirmed.
  if (!cursor.ok() || size < 2 || size > kMaxHeaderSize) return ReadStatus::WrongPassword;
  header.bodyStart = 4 + cursor.position();
  const std::size_t total = header.bodyStart + size;
  // A size of 30 with a one-byte size field gives bodyStart 5 and total 35, padded to 48; with 16
  // bytes already read, 32 remain.
  const std::size_t padded = (total + 15) / 16 * 16;
  sealed.resize(padded - 16);
  bytes.resize(padded + 15);
  m = file.Read(sealed.data(), sealed.size());
  if (m < 0) return ReadStatus::ReadError;
  // A size from a wrong key runs past the volume as often as not.
  if (static_cast<std::size_t>(m) < sealed.size()) return ReadStatus::WrongPassword;
  cipher.Update(sealed.data(), sealed.size(), bytes.data() + 16);
  // The padding has to go before the check: CrcMatches runs to the end of the vector, and the
  // extra area is located from that end.
  bytes.resize(total);
  return CrcMatches(bytes) ? ReadStatus::Ok : ReadStatus::WrongPassword;
}

// Reads the shared fields; `cursor` is left at the type-specific fields.
bool ReadCommonFields(RawHeader& header, ByteCursor& cursor) {
  cursor.Seek(header.bodyStart);
  header.type = cursor.Vint();
  header.flags = cursor.Vint();
  if (header.flags & kHasExtra) header.extraSize = cursor.Vint();
  if (header.flags & kHasData) header.dataSize = cursor.Vint();
  // Ensures that the extra area fits behind the fields read so far, so that later subtracting
  // extraSize from the header's length cannot wrap around.
  return cursor.ok() && header.extraSize <= cursor.remaining();
}

// Names are UTF-8; bytes that were not valid in the archiving system appear as U+E080 to
// U+E0FF and the name then holds a U+FFFE marker. Such a name gets its bytes back.
std::string Rar5FileName(std::string name) {
  name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
  static const std::string kMarker = "\xEF\xBF\xBE";
  // Without the marker, characters in this range are ordinary text and must stay as they are.
  if (name.find(kMarker) == std::string::npos) return name;
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    if (name.compare(i, 3, kMarker) == 0) {
      i += 3;
    } else if (i + 2 < name.size() && static_cast<unsigned char>(name[i]) == 0xEE &&
               (static_cast<unsigned char>(name[i + 1]) & 0xFE) == 0x82) {
      // U+E080 to U+E0FF are EE 82 80 to EE 83 BF in UTF-8. For EE 82 A9 the low bits give (2 <<
      // 6) | 0x29 = 0xA9, the original byte.
      const unsigned c = ((name[i + 1] & 0x3F) << 6) | (name[i + 2] & 0x3F);  // 0x080..0x0FF
      out += static_cast<char>(c);
      i += 3;
    } else {
      out += name[i++];
    }
  }
  return out;
}

// Takes only the modification time. It is the first time in the record, so for FILETIME values
// nothing after it needs reading.
void ReadTimeRecord(ByteCursor& record, Entry& entry) {
  const std::uint64_t flags = record.Vint();
  const bool unixTime = flags & 0x0001;
  if ((flags & 0x0002) == 0) return;
  std::int64_t seconds = 0;
  std::int64_t nanos = 0;
  if (unixTime) {
    seconds = record.U32();
  } else {
    const std::uint64_t filetime = record.U64();
    // FILETIME counts 100 ns units: dividing by 10,000,000 gives the seconds, and a remainder of
    // 1,234,567 becomes 123,456,700 ns.
    seconds = static_cast<std::int64_t>(filetime / 10'000'000) - kFiletimeToUnixSeconds;
    nanos = static_cast<std::int64_t>(filetime % 10'000'000) * 100;
  }
  if (unixTime && (flags & 0x0010)) {
    if (flags & 0x0004) record.U32();  // the creation time comes before the nanoseconds
    if (flags & 0x0008) record.U32();
    // The remainder keeps the value below one second, so it cannot spill into the seconds.
    nanos = record.U32() % 1'000'000'000;
  }
  // On a short record the entry keeps the time from the basic header.
  if (!record.ok()) return;
  entry.mtimeNs = seconds * 1'000'000'000 + nanos;
  entry.dosTime = UnixToDosTime(seconds);
}

void ReadRedirection(ByteCursor& record, Entry& entry) {
  const std::uint64_t type = record.Vint();
  const std::uint64_t flags = record.Vint();
  const std::uint64_t length = record.Vint();
  const std::string target = record.Text(length);
  // A record cut short changes nothing, so the entry stays without a link.
  if (!record.ok()) return;
  entry.linkTarget = target;
  entry.linkTargetIsDirectory = flags & 0x0001;
  switch (type) {
    case 1:
    case 2:
      entry.link = LinkKind::Symlink;
      break;
    case 4:
      entry.link = LinkKind::HardLink;
      break;
    case 5:
      entry.link = LinkKind::FileCopy;
      break;
    default:
      entry.unsupportedLink = true;  // a Windows junction, or a kind we do not know
  }
}

// The file encryption record; a version other than AES-256 leaves the entry undecryptable.
void ReadEncryptionRecord(ByteCursor& record, Entry& entry) {
  // Set before anything is checked, so an entry whose record is short or of another version still
  // counts as encrypted, only without a `cipher`.
  entry.encrypted = true;
  const std::uint64_t version = record.Vint();
  const std::uint64_t flags = record.Vint();
  EntryCipher cipher;
  cipher.kdfCount = record.U8();
  const auto salt = record.Bytes(16);
  const auto iv = record.Bytes(16);
  if (flags & 0x0001) {
    const auto check = record.Bytes(12);
    if (record.ok()) std::copy(check.begin(), check.end(), cipher.checkValue.emplace().begin());
  }
  if (!record.ok() || version != 0) return;
  cipher.salt.assign(salt.begin(), salt.end());
  std::copy(iv.begin(), iv.end(), cipher.iv.begin());
  cipher.tweakedChecksums = flags & 0x0002;
  // Assigned last and as a whole, so a present `cipher` has its salt and IV filled.
  entry.cipher = std::move(cipher);
}

// Walks the records, each a size, a type and its fields. Only a bad size returns false, since the
// next record could then not be found. A record with short contents fails its own cursor alone,
// and the walk continues.
bool ReadExtraArea(std::span<const std::uint8_t> area, Entry& entry) {
  ByteCursor cursor(area);
  // A record needs at least a size byte and a type byte, so a single byte left at the end is
  // ignored.
  while (cursor.remaining() > 1) {
    const std::uint64_t size = cursor.Vint();
    if (!cursor.ok() || size == 0 || size > cursor.remaining()) return false;
    // The outer cursor moves past the whole record here, which is why unknown types and unread
    // fields need no skipping.
    ByteCursor record(cursor.Bytes(size));
    const std::uint64_t type = record.Vint();
    switch (type) {
      case 0x01:
        ReadEncryptionRecord(record, entry);
        break;
      case 0x02:
        // Only hash type 0 is taken as BLAKE2sp; for another type the digest stays absent.
        if (record.Vint() == 0) {
          const auto digest = record.Bytes(32);
          if (record.ok())
            std::copy(digest.begin(), digest.end(), entry.blake2sp.emplace().begin());
        }
        break;
      case 0x03:
        ReadTimeRecord(record, entry);
        break;
      case 0x05:
        ReadRedirection(record, entry);
        break;
      default:
        break;
    }
  }
  return true;
}

bool ParseFileHeader(const RawHeader& header, ByteCursor& cursor, Entry& entry) {
  const std::uint64_t fileFlags = cursor.Vint();
  entry.unpSize = cursor.Vint();
  entry.attributes = static_cast<std::uint32_t>(cursor.Vint());
  if (fileFlags & 0x0002) {
    const std::int64_t seconds = cursor.U32();
    entry.mtimeNs = seconds * 1'000'000'000;
    entry.dosTime = UnixToDosTime(seconds);
  }
  if (fileFlags & 0x0004) {
    // Without the flag `crc` stays empty, which differs from a stored checksum of 0.
    entry.crc = cursor.U32();
  }
  const std::uint64_t compression = cursor.Vint();
  const std::uint64_t hostOs = cursor.Vint();
  const std::uint64_t nameLength = cursor.Vint();
  const std::string name = cursor.Text(nameLength);
  // Cannot wrap around, because ReadCommonFields has checked extraSize against the header.
  const std::size_t extraStart = header.bytes.size() - header.extraSize;
  // Fields that run into the extra area mean a malformed header even when the cursor itself has
  // not failed.
  if (!cursor.ok() || cursor.position() > extraStart || nameLength == 0) return false;

  entry.format = ArchiveFormat::Rar5;
  entry.name = Rar5FileName(name);
  entry.storedName = name;
  entry.isDirectory = fileFlags & 0x0001;
  entry.unpSizeKnown = (fileFlags & 0x0008) == 0;
  entry.packSize = header.dataSize;
  entry.splitBefore = header.flags & kSplitBefore;
  entry.splitAfter = header.flags & kSplitAfter;
  const std::uint64_t version = compression & 0x3F;
  // An unknown algorithm version becomes 0, which matches neither 50 nor 70.
  entry.unpVer = version == 0 ? 50 : version == 1 ? 70 : 0;
  entry.solid = compression & 0x40;
  entry.method = static_cast<std::uint8_t>((compression >> 7) & 7);
  // The exponent counts doublings of 128 KiB; 5 gives 4 MiB.
  entry.dictionarySize = std::uint64_t{128 * 1024} << ((compression >> 10) & 0x1F);
  // With a power of 4 MiB and a fraction of 3, 4 MiB / 32 * 3 = 384 KiB are added.
  if (version == 1) {
    // RAR 7.0's layout adds 1/32 steps between the powers of two; one of its flags says the
    // data itself uses the RAR 5.0 algorithm.
    entry.dictionarySize += entry.dictionarySize / 32 * ((compression >> 15) & 0x1F);
    entry.wideDistances = (compression & 0x100000) == 0;
  }
  // Translates to RAR 4's numbering, which Entry uses for both formats: 0 becomes 2 (Win32), 1
  // becomes 3 (Unix), anything else 0xFF.
  entry.hostOs = hostOs == 0 ? 2 : hostOs == 1 ? 3 : 0xFF;
  entry.unixHost = hostOs == 1;
  // Has to come last: a time record replaces the whole-second time set above with a finer one.
  return ReadExtraArea(std::span(header.bytes).subspan(extraStart), entry);
}

// Expects a fresh MainHeader: the volume number is stored only when flag 0x0002 is set, and
// otherwise its default of 0 marks the first volume.
bool ParseMainFields(ByteCursor& cursor, MainHeader& main) {
  const std::uint64_t flags = cursor.Vint();
  if (flags & 0x0002) main.volumeNumber = cursor.Vint();
  if (!cursor.ok()) return false;
  main.isVolume = flags & 0x0001;
  main.firstVolume = main.volumeNumber == 0;
  main.solid = flags & 0x0004;
  return true;
}

}  // namespace

ReadStatus Rar5Reader::ReadMain(VolumeFile& file, MainHeader& main) {
  RawHeader header;
  ReadStatus status = ReadRawHeader(file, header);
  if (status != ReadStatus::Ok)
    return status == ReadStatus::EndOfFile ? ReadStatus::Damaged : status;
  ByteCursor cursor(header.bytes);
  if (!ReadCommonFields(header, cursor)) return ReadStatus::Damaged;
  main.format = ArchiveFormat::Rar5;
  main.newNaming = true;
  if (header.type == kCrypt) {
    // Everything after this header is encrypted, the main header included.
    const std::uint64_t version = cursor.Vint();
    const std::uint64_t flags = cursor.Vint();
    HeaderCipher cipher;
    cipher.kdfCount = cursor.U8();
    const auto salt = cursor.Bytes(16);
    if (flags & 0x0001) {
      const auto check = cursor.Bytes(12);
      if (cursor.ok()) std::copy(check.begin(), check.end(), cipher.checkValue.emplace().begin());
    }
    // kdfCount is a base-2 logarithm, so each step doubles the work of deriving a key; the limit
    // refuses excessive values before any derivation starts.
    if (!cursor.ok() || version != 0 || cipher.kdfCount > crypto::kMaxRar5KdfCount) {
      return ReadStatus::Damaged;
    }
    std::copy(salt.begin(), salt.end(), cipher.salt.begin());
    // From here on ReadBlock decrypts. `main` has only the format, naming and encryption fields so
    // far; the rest arrives later in a Main block.
    headerCipher_ = cipher;
    main.encryptedHeaders = true;
    return ReadStatus::Ok;
  }
  // Clears what an earlier call may have left, or ReadBlock would try to decrypt plain headers.
  headerCipher_.reset();
  if (header.type != kMain || !ParseMainFields(cursor, main)) return ReadStatus::Damaged;
  return ReadStatus::Ok;
}

ReadStatus Rar5Reader::ReadBlock(VolumeFile& file, Block& block) {
  RawHeader header;
  ReadStatus status;
  if (headerCipher_) {
    // The salt and count belong to the whole volume, so every block asks for the same key; only
    // the IV differs between headers.
    const auto keys =
        keyring_.Rar5(headerCipher_->salt, headerCipher_->kdfCount, headerCipher_->checkValue);
    switch (keys.status) {
      case KeyStatus::Ok:
        break;
      case KeyStatus::NoPassword:
        return ReadStatus::NoPassword;
      case KeyStatus::WrongPassword:
        return ReadStatus::WrongPassword;
      case KeyStatus::TooManySalts:
        return ReadStatus::KeyLimit;
      case KeyStatus::Damaged:
        return ReadStatus::Damaged;
    }
    status = ReadEncryptedRawHeader(file, keys.key->key, header);
    // Under a password that a check value or an earlier header proved, it is damage.
    if (status == ReadStatus::WrongPassword && keyring_.Confirmed()) return ReadStatus::Damaged;
    // The CRC has matched, which proves the password; later mismatches then count as damage.
    if (status == ReadStatus::Ok) keyring_.Confirm();
  } else {
    status = ReadRawHeader(file, header);
  }
  if (status != ReadStatus::Ok) return status;
  ByteCursor cursor(header.bytes);
  if (!ReadCommonFields(header, cursor)) return ReadStatus::Damaged;
  // Reset only after the shared fields are sound, so a failure before this point leaves the
  // caller's block untouched.
  block = Block{};
  block.dataSize = header.dataSize;
  switch (header.type) {
    case kFile:
    case kService:
      if (!ParseFileHeader(header, cursor, block.entry)) return ReadStatus::Damaged;
      if (header.type == kFile)
        block.kind = BlockKind::File;
      else
        block.kind = block.entry.name == "CMT" ? BlockKind::Comment : BlockKind::Other;
      return ReadStatus::Ok;
    case kEnd: {
      // Some writers leave out the end flags; without them this is the last volume.
      const std::uint64_t endFlags = cursor.remaining() == 0 ? 0 : cursor.Vint();
      if (!cursor.ok()) return ReadStatus::Damaged;
      block.kind = BlockKind::End;
      block.moreVolumes = endFlags & 0x0001;
      return ReadStatus::Ok;
    }
    case kMain:
      // Only encrypted headers bring the main header here; in the clear ReadMain has it.
      if (!headerCipher_ || !ParseMainFields(cursor, block.main)) return ReadStatus::Damaged;
      // block.main holds just what ParseMainFields sets. The format, newNaming and
      // encryptedHeaders have their defaults here; ReadMain has reported the real values.
      block.kind = BlockKind::Main;
      return ReadStatus::Ok;
    case kCrypt:
      return ReadStatus::Damaged;
    default:
      // A header of unknown type may be passed over only if its own flag permits it; its dataSize,
      // set above, tells the caller how much to skip.
      if ((header.flags & kSkipIfUnknown) == 0) return ReadStatus::Damaged;
      block.kind = BlockKind::Other;
      return ReadStatus::Ok;
  }
}

}  // namespace unrar
