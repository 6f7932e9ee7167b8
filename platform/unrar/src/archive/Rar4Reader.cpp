/*
 * Turns the bytes of a RAR 1.5-4.x volume into MainHeader and Block values, one header per call,
 * leaving file data for the caller to read. ReadMain has to run first: it sets encryptedHeaders_
 * and oldSha1_, which decide how ReadBlock fetches the next header, in the clear or through a key
 * from the keyring. Both ways end in ReadClearBlock, which sorts headers by type and gives file
 * headers and sub-blocks to ParseFileHeader. No header is reported as Ok before its stored CRC
 * matches, and with encrypted headers that same CRC exposes a wrong password.
 */
#include "archive/Rar4Reader.h"

#include "Crc32.h"
#include "archive/ByteCursor.h"
#include "archive/DosTime.h"
#include "archive/Rar4Name.h"
#include "crypto/AesCbc.h"

namespace unrar {

namespace {

constexpr std::uint8_t kMainHead = 0x73;
constexpr std::uint8_t kFileHead = 0x74;
constexpr std::uint8_t kOldSubHead = 0x77;
constexpr std::uint8_t kSubHead = 0x7A;
constexpr std::uint8_t kEndHead = 0x7B;

constexpr std::uint16_t kLongBlock = 0x8000;
constexpr std::uint16_t kFileLarge = 0x0100;
constexpr std::uint16_t kFileUnicode = 0x0200;
constexpr std::uint16_t kFileSalt = 0x0400;
constexpr std::uint16_t kFileExtTime = 0x1000;
constexpr std::uint16_t kFileComment = 0x0008;

// CRC (2 bytes), type (1), flags (2) and HEAD_SIZE (2); every block starts with these.
constexpr std::size_t kCommonSize = 7;

// The format stores only the low 16 bits of a CRC32, not a separate CRC-16 polynomial.
std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint16_t>(Crc32(bytes.data(), bytes.size()) & 0xFFFF);
}

// Reads a whole block header into `raw`: the 7 common bytes, then the rest up to HEAD_SIZE.
ReadStatus ReadHeaderBytes(VolumeFile& file, std::vector<std::uint8_t>& raw) {
  raw.resize(kCommonSize);
  const std::ptrdiff_t n = file.Read(raw.data(), kCommonSize);
  if (n < 0) return ReadStatus::ReadError;
  if (n == 0) return ReadStatus::EndOfFile;
  if (n < static_cast<std::ptrdiff_t>(kCommonSize)) return ReadStatus::Damaged;
  const std::size_t headSize = raw[5] | raw[6] << 8;
  // HEAD_SIZE counts the 7 common bytes too. A smaller value would make the subtraction below wrap
  // around to a huge read.
  if (headSize < kCommonSize) return ReadStatus::Damaged;
  raw.resize(headSize);
  const std::size_t rest = headSize - kCommonSize;
  const std::ptrdiff_t m = file.Read(raw.data() + kCommonSize, rest);
  if (m < 0) return ReadStatus::ReadError;
  if (static_cast<std::size_t>(m) < rest) return ReadStatus::Damaged;
  return ReadStatus::Ok;
}

// An encrypted block header: the salt, then the header in AES-128-CBC padded to whole blocks.
ReadStatus ReadEncryptedHeaderBytes(VolumeFile& file, Keyring& keyring, bool oldSha1,
                                    std::vector<std::uint8_t>& raw) {
  std::array<std::uint8_t, 8> salt{};
  const std::ptrdiff_t n = file.Read(salt.data(), salt.size());
  if (n < 0) return ReadStatus::ReadError;
  if (n == 0) return ReadStatus::EndOfFile;
  if (n < static_cast<std::ptrdiff_t>(salt.size())) return ReadStatus::Damaged;
  // The salt alone cannot show whether the password is right; that comes out later, from the
  // decrypted size or the CRC.
  const auto found = keyring.Rar3(salt, oldSha1);
  if (found.status == KeyStatus::NoPassword) return ReadStatus::NoPassword;
  if (found.status != KeyStatus::Ok) return ReadStatus::KeyLimit;
  crypto::AesCbc cipher(crypto::AesCbc::Direction::Decrypt, found.key->key, found.key->iv);
  std::vector<std::uint8_t> sealed(16);
  raw.resize(16 + 15);
  std::ptrdiff_t m = file.Read(sealed.data(), sealed.size());
  if (m < 0) return ReadStatus::ReadError;
  if (m < 16) return ReadStatus::Damaged;
  cipher.Update(sealed.data(), sealed.size(), raw.data());
  // The first 16 decrypted bytes contain all 7 common bytes, so the full size is known before the
  // rest is read.
  const std::size_t headSize = raw[5] | raw[6] << 8;
  if (headSize < kCommonSize) return ReadStatus::WrongPassword;
  // Rounds up to whole AES blocks, one of which is already read. A headSize of 40 gives 48, so 32
  // more bytes follow; sizes from 7 to 16 give 16 and nothing more is needed.
  const std::size_t padded = (headSize + 15) / 16 * 16;
  sealed.resize(padded - 16);
  raw.resize(padded + 15);
  m = file.Read(sealed.data(), sealed.size());
  if (m < 0) return ReadStatus::ReadError;
  // A size from a wrong key runs past the volume as often as not.
  if (static_cast<std::size_t>(m) < sealed.size()) return ReadStatus::WrongPassword;
  // The same cipher object must go on here, since CBC chains this data to the first block.
  cipher.Update(sealed.data(), sealed.size(), raw.data() + 16);
  // Drops the padding, which the header CRC does not cover; callers take raw.size() as the
  // header's end.
  raw.resize(headSize);
  return ReadStatus::Ok;
}

// The stored CRC sits in bytes 0 and 1 and covers everything from byte 2 up to `coveredEnd`. The
// end is a parameter because an embedded comment lies inside HEAD_SIZE but outside the checksum.
bool CrcMatches(const std::vector<std::uint8_t>& raw, std::size_t coveredEnd) {
  if (coveredEnd > raw.size() || coveredEnd < 2) return false;
  const std::uint16_t stored = static_cast<std::uint16_t>(raw[0] | raw[1] << 8);
  return Crc16(std::span(raw).subspan(2, coveredEnd - 2)) == stored;
}

// An old-style comment block (type 0x75) embedded at `cursor`'s position.
void ReadEmbeddedComment(ByteCursor& cursor, std::span<const std::uint8_t> raw, MainHeader& main) {
  const std::size_t start = cursor.position();
  const std::uint16_t crc = cursor.U16();
  const std::uint8_t type = cursor.U8();
  cursor.U16();  // flags
  const std::uint16_t size = cursor.U16();
  main.oldCommentSize = cursor.U16();
  main.oldCommentVersion = cursor.U8();
  const std::uint8_t method = cursor.U8();
  main.oldCommentCrc = cursor.U16();
  // The fixed part is 2+1+2+2+2+1+1+2 = 13 bytes, and the CRC covers the 11 after itself. Testing
  // cursor.ok() first guarantees that those 11 bytes exist before subspan takes them. A failed
  // check does not fail the main header; it only leaves oldComment empty.
  if (!cursor.ok() || type != 0x75 || size < 13 || Crc16(raw.subspan(start + 2, 11)) != crc) {
    return;
  }
  const auto data = cursor.Bytes(size - 13u);
  if (!cursor.ok()) return;
  main.oldComment.assign(data.begin(), data.end());
  main.oldCommentStored = method == 0x30;
}

// Extended times: only the modification time's sub-second part matters to us.
void ReadExtTime(ByteCursor& cursor, Entry& entry) {
  const std::uint16_t flags = cursor.U16();
  for (int i = 0; i < 4; ++i) {
    // One 4-bit group per time, highest bits first; i == 0 is the modification time. Bit 8 of a
    // group marks it as present, bit 4 adds a second and the low two bits count the extra bytes.
    const unsigned group = (flags >> (12 - 4 * i)) & 0xF;
    if ((group & 0x8) == 0) continue;
    std::uint32_t base = entry.dosTime;
    // The modification time refines the header's own DOS time, while the other groups bring a full
    // one. It must be consumed even though it is not kept, or the later groups would be read from
    // the wrong place.
    if (i != 0) base = cursor.U32();
    const unsigned count = group & 0x3;
    std::uint32_t remainder = 0;
    for (unsigned j = 0; j < count; ++j) {
      // The bytes fill a 24-bit number of 100 ns units from the top, so missing bytes are the low
      // ones. With count 1 the shift is 16: a byte of 0x20 gives 2,097,152 units, about 0.21 s.
      // With count 3 the shifts are 0, 8 and 16.
      remainder |= static_cast<std::uint32_t>(cursor.U8()) << (8 * (3 - count + j));
    }
    if (i == 0 && cursor.ok()) {
      if (const auto ns = DosTimeToUnixNs(base)) {
        // DOS time moves in two-second steps, so the group's bit 4 restores the odd second.
        entry.mtimeNs =
            *ns + ((group & 0x4) ? 1'000'000'000 : 0) + static_cast<std::int64_t>(remainder) * 100;
      }
    }
  }
}

// A file header or sub-block, which share one layout. Returns false when it is malformed.
bool ParseFileHeader(const std::vector<std::uint8_t>& raw, Entry& entry) {
  ByteCursor cursor(raw);
  cursor.Skip(3);
  const std::uint16_t flags = cursor.U16();
  cursor.U16();  // HEAD_SIZE
  std::uint64_t packSize = cursor.U32();
  std::uint64_t unpSize = cursor.U32();
  entry.hostOs = cursor.U8();
  entry.crc = cursor.U32();
  entry.dosTime = cursor.U32();
  entry.unpVer = cursor.U8();
  const std::uint8_t method = cursor.U8();
  const std::uint16_t nameSize = cursor.U16();
  entry.attributes = cursor.U32();
  // The high halves are present only with this flag and stand before the name, so they have to be
  // read here to keep the cursor aligned.
  if (flags & kFileLarge) {
    packSize |= static_cast<std::uint64_t>(cursor.U32()) << 32;
    unpSize |= static_cast<std::uint64_t>(cursor.U32()) << 32;
  }
  const auto nameField = cursor.Bytes(nameSize);
  std::span<const std::uint8_t> salt;
  if (flags & kFileSalt) salt = cursor.Bytes(8);
  entry.mtimeNs = DosTimeToUnixNs(entry.dosTime);
  if (flags & kFileExtTime) {
    // Some writers set the flag with the field cut short or missing: the times it would
    // hold are then left out, the header itself is sound.
    ByteCursor extended = cursor;
    ReadExtTime(extended, entry);
    // Parsing on a copy keeps a cut field from setting the failed flag of `cursor`, which then
    // stays just before the field.
    if (extended.ok()) cursor = extended;
  }
  if (!cursor.ok() || nameSize == 0) return false;

  // With an embedded comment the CRC stops where the parsed fields end. That point is known only
  // now, which is why the check follows the parsing.
  const bool covered = (flags & kFileComment) == 0;
  if (!CrcMatches(raw, covered ? raw.size() : cursor.position())) return false;

  entry.format = ArchiveFormat::Rar4;
  entry.rar4Flags = flags;
  entry.packSize = packSize;
  entry.unpSize = unpSize;
  entry.unixHost = entry.hostOs >= 3 && entry.hostOs <= 5;
  entry.name = Rar4FileName(nameField, (flags & kFileUnicode) != 0, entry.hostOs);
  entry.storedName.assign(nameField.begin(), nameField.end());
  // Maps 0x30..0x35 to 0..5; any other value becomes 0xFF, so it cannot pass for stored or for a
  // known method.
  entry.method = (method >= 0x30 && method <= 0x35) ? method - 0x30 : 0xFF;
  entry.splitBefore = flags & 0x0001;
  entry.splitAfter = flags & 0x0002;
  entry.encrypted = flags & 0x0004;
  // AES came with version 2.9; the ciphers before it are not ours to decrypt.
  if (entry.encrypted && !salt.empty() && entry.unpVer >= 29) {
    entry.cipher.emplace().salt.assign(salt.begin(), salt.end());
  }
  entry.solid = flags & 0x0010;
  // Values 0 to 6 give windows of 64 KiB to 4 MiB, for example 4 gives 64 KiB << 4 = 1 MiB. 7 is
  // no size but marks a directory.
  const unsigned dictionaryBits = (flags >> 5) & 7;
  entry.isDirectory =
      dictionaryBits == 7 || (entry.unixHost ? (entry.attributes & 0xF000) == 0x4000
                                             : (entry.attributes & 0x10) != 0 && unpSize == 0);
  entry.dictionarySize = entry.isDirectory ? 0 : std::uint64_t{64 * 1024} << dictionaryBits;
  return true;
}

}  // namespace

ReadStatus Rar4Reader::ReadMain(VolumeFile& file, MainHeader& main) {
  std::vector<std::uint8_t> raw;
  const ReadStatus status = ReadHeaderBytes(file, raw);
  // A volume cannot end before its main header, so a clean end of file counts as damage here.
  if (status != ReadStatus::Ok)
    return status == ReadStatus::EndOfFile ? ReadStatus::Damaged : status;
  ByteCursor cursor(raw);
  cursor.Skip(2);
  const std::uint8_t type = cursor.U8();
  const std::uint16_t flags = cursor.U16();
  cursor.Skip(2 + 2 + 4);  // HEAD_SIZE, HighPosAV, PosAV
  const std::uint8_t encryptVersion = (flags & 0x0200) ? cursor.U8() : 0;
  // Taken before any embedded comment is read, because with flag 0x0002 the CRC ends here.
  const std::size_t fixedEnd = cursor.position();
  if (!cursor.ok() || type != kMainHead) return ReadStatus::Damaged;
  if (!CrcMatches(raw, (flags & 0x0002) ? fixedEnd : raw.size())) return ReadStatus::Damaged;

  main.format = ArchiveFormat::Rar4;
  main.isVolume = flags & 0x0001;
  main.solid = flags & 0x0008;
  main.newNaming = flags & 0x0010;
  main.encryptedHeaders = flags & 0x0080;
  encryptedHeaders_ = main.encryptedHeaders;
  // A header without the version byte counts as version 0 and so takes the old key derivation.
  oldSha1_ = encryptVersion < 36;
  main.firstVolume = flags & 0x0100;
  if (flags & 0x0002) ReadEmbeddedComment(cursor, raw, main);
  return ReadStatus::Ok;
}

// Each encrypted header carries its own salt, so the key is looked up anew for every block.
// Confirm() is called only after a header has decrypted and matched its CRC, because from then on
// a mismatch means damage instead of a wrong password.
ReadStatus Rar4Reader::ReadBlock(VolumeFile& file, Block& block) {
  std::vector<std::uint8_t> raw;
  if (!encryptedHeaders_) {
    const ReadStatus status = ReadHeaderBytes(file, raw);
    return status == ReadStatus::Ok ? ReadClearBlock(raw, file, block) : status;
  }
  ReadStatus status = ReadEncryptedHeaderBytes(file, keyring_, oldSha1_, raw);
  if (status == ReadStatus::Ok) {
    status = ReadClearBlock(raw, file, block);
    if (status == ReadStatus::Damaged) status = ReadStatus::WrongPassword;
  }
  // Without a check value a wrong password shows only as a header that does not match its
  // checksum; once the password has decrypted a header right, such a header is damaged.
  if (status == ReadStatus::WrongPassword && keyring_.Confirmed()) return ReadStatus::Damaged;
  if (status == ReadStatus::Ok) keyring_.Confirm();
  return status;
}

ReadStatus Rar4Reader::ReadClearBlock(std::vector<std::uint8_t>& raw, VolumeFile& file,
                                      Block& block) {
  // Both header readers refuse sizes below 7, so these indexes are in range.
  const std::uint8_t type = raw[2];
  const std::uint16_t flags = static_cast<std::uint16_t>(raw[3] | raw[4] << 8);
  block = Block{};

  if (type == kFileHead || type == kSubHead) {
    // The fields up to and including the attributes take 32 bytes, the least a header of this
    // layout can have.
    if (raw.size() < 32 || !ParseFileHeader(raw, block.entry)) return ReadStatus::Damaged;
    // The file header does not say which key derivation applies; only the main header did, so the
    // entry takes it from there.
    if (block.entry.cipher) block.entry.cipher->oldSha1 = oldSha1_;
    block.dataSize = block.entry.packSize;
    if (type == kFileHead) {
      block.kind = BlockKind::File;
    } else {
      // Bit 0x10 of a sub-block ties it to the file before it; only the archive's own
      // comment interests us.
      const bool archiveComment = block.entry.name == "CMT" && (flags & 0x0010) == 0;
      block.kind = archiveComment ? BlockKind::Comment : BlockKind::Other;
    }
    return ReadStatus::Ok;
  }

  std::uint64_t addSize = 0;
  if (flags & kLongBlock) {
    // The 4-byte data size follows the 7 common bytes, hence at least 11.
    if (raw.size() < 11) return ReadStatus::Damaged;
    addSize = raw[7] | raw[8] << 8 | raw[9] << 16 | static_cast<std::uint32_t>(raw[10]) << 24;
  }
  const std::uint16_t subType =
      raw.size() >= 13 ? static_cast<std::uint16_t>(raw[11] | raw[12] << 8) : 0;
  if (type == kOldSubHead && (subType == 0x0101 || subType == 0x0102)) {
    // These checksums cover the data area as well.
    if (addSize > 1024 * 1024) return ReadStatus::Damaged;
    const std::size_t headSize = raw.size();
    // The data is appended to the header so that one CrcMatches call covers both; the limit above
    // bounds this allocation.
    raw.resize(headSize + addSize);
    const std::ptrdiff_t n = file.Read(raw.data() + headSize, addSize);
    if (n < 0) return ReadStatus::ReadError;
    if (static_cast<std::uint64_t>(n) < addSize) return ReadStatus::Damaged;
    // The data is consumed already. Leaving the size in place would make the caller skip the same
    // bytes again, into the next block.
    addSize = 0;
  }
  if (!CrcMatches(raw, raw.size())) return ReadStatus::Damaged;
  if (type == kEndHead) {
    block.kind = BlockKind::End;
    block.moreVolumes = flags & 0x0001;
    return ReadStatus::Ok;
  }
  block.kind = BlockKind::Other;
  block.dataSize = addSize;
  return ReadStatus::Ok;
}

}  // namespace unrar
