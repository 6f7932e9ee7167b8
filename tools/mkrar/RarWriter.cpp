/*
 * Writes RAR 4 and RAR 5 archives, split into volumes and encrypted on request, from a list of
 * items. WriteArchive picks the format and runs one shared template, Write, which takes the block
 * layouts from Rar4Headers or Rar5Headers. For each item Write computes checksums over the plain
 * contents, encrypts them if asked, and cuts the result into parts, each a file header followed by
 * its slice of data. Contents hides where the bytes come from, and VolumeFile counts the bytes
 * written, from which the room left in a volume is worked out. Failures are thrown as WriteError.
 */
#include "RarWriter.h"

#include <blake2.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <type_traits>

#include "Encrypt.h"

namespace mkrar {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kRar4Signature[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr std::uint8_t kRar5Signature[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};
// Bounds the buffers for hashing and copying, so an item's size does not set how much of it those
// loops hold at once.
constexpr std::size_t kChunk = 1024 * 1024;

// Lowest byte first, dropping what lies above `width` bytes: 0x1234 in two bytes gives 34 12. The
// RAR 4 file header relies on the cut to store the low half of a 64-bit size.
void PutLe(Bytes& out, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Seven bits a byte, lowest first, the top bit meaning that more follow: 128 becomes 80 01, and 0
// is a single zero byte.
void PutVint(Bytes& out, std::uint64_t value) {
  do {
    const auto low = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
    out.push_back(value ? (low | 0x80) : low);
  } while (value);
}

void PutText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Packs local time, so the result depends on the time zone, and halves the seconds. tm_year counts
// from 1900 and the field from 1980, hence the 80. 2024-03-05 10:20:31 local time gives year 44,
// month 3, day 5, hour 10, minute 20 and 15 for the seconds: 0x5865528F.
std::uint32_t DosTime(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<std::uint32_t>(tm.tm_year - 80) << 25 |
         static_cast<std::uint32_t>(tm.tm_mon + 1) << 21 |
         static_cast<std::uint32_t>(tm.tm_mday) << 16 |
         static_cast<std::uint32_t>(tm.tm_hour) << 11 | static_cast<std::uint32_t>(tm.tm_min) << 5 |
         static_cast<std::uint32_t>(tm.tm_sec / 2);
}

// The file type bits of a Unix mode. Hard links and file copies count as regular files.
unsigned TypeBits(Item::Kind kind) {
  switch (kind) {
    case Item::Kind::Directory:
      return 0040000;
    case Item::Kind::Symlink:
      return 0120000;
    default:
      return 0100000;
  }
}

// One part of an item: the whole item, or its share of one volume.
struct Part {
  const Item* item = nullptr;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool splitBefore = false;
  bool splitAfter = false;
  std::uint32_t crc = 0;  // of the part's data, or of the whole item in its last part
  std::array<std::uint8_t, 32> blake2sp{};
  const ArchiveCipher* cipher = nullptr;  // the data is encrypted
  std::array<std::uint8_t, 16> iv{};      // RAR 5: the IV of the file's record
};

// What a part's data area holds: the item's contents, or for RAR 4 links the target.
struct Contents {
  const Item& item;
  bool targetAsData;
  const std::string* encrypted = nullptr;  // the data as encrypted, in place of the item's
  // The order of the checks matters: encrypted data counts with its padding, and a RAR 5 symlink
  // has no data because its target goes into the header's redirection record.
  std::uint64_t Size() const {
    if (encrypted) return encrypted->size();
    if (item.kind == Item::Kind::Directory || item.kind == Item::Kind::HardLink ||
        item.kind == Item::Kind::FileCopy) {
      return 0;
    }
    if (targetAsData) return item.linkTarget.size();
    if (item.kind == Item::Kind::Symlink) return 0;
    return item.packed ? item.packed->bytes.size() : item.DataSize();
  }
  // Callers keep offset + count within Size(). The branches follow the same precedence as there,
  // so that size and bytes come from one source.
  void Read(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
    if (encrypted) {
      std::copy_n(encrypted->data() + offset, count, out);
    } else if (targetAsData) {
      std::copy_n(item.linkTarget.data() + offset, count, out);
    } else if (item.packed) {
      std::copy_n(item.packed->bytes.data() + offset, count, out);
    } else {
      item.ReadData(offset, out, count);
    }
  }
};

// The part's CRC32, and its BLAKE2sp hash when `blake2sp` (a hash record will carry it).
void Checksums(const Contents& contents, std::uint64_t offset, std::uint64_t length, bool blake2sp,
               Part& part) {
  // With length 0 the buffer stays empty, the loop is skipped and the CRC is 0.
  std::vector<std::uint8_t> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(length, kChunk)));
  std::uint32_t crc = crc32(0, nullptr, 0);
  blake2sp_state blake;
  if (blake2sp) blake2sp_init(&blake, 32);
  for (std::uint64_t done = 0; done < length;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kChunk));
    contents.Read(offset + done, buffer.data(), n);
    crc = static_cast<std::uint32_t>(crc32_z(crc, buffer.data(), n));
    if (blake2sp) blake2sp_update(&blake, buffer.data(), n);
    done += n;
  }
  part.crc = crc;
  if (blake2sp) blake2sp_final(&blake, part.blake2sp.data(), part.blake2sp.size());
}

class Rar4Headers {
 public:
  static Bytes Signature() { return Bytes(std::begin(kRar4Signature), std::end(kRar4Signature)); }

  static Bytes Main(const Options& options, bool first, bool multi) {
    std::uint16_t flags = 0;
    if (multi) flags |= 0x0001 | (options.naming == Naming::New ? 0x0010 : 0);
    if (options.solidFlag) flags |= 0x0008;
    // The same condition under which Write encrypts headers. This header itself is written in
    // clear, so a reader can see the flag before it needs the password.
    if (options.encryptHeaders && !options.password.empty()) flags |= 0x0080;
    if (first) flags |= 0x0100;
    Bytes fields;
    // Two zero fields of 6 bytes bring the block to 13 bytes.
    PutLe(fields, 0, 2);
    PutLe(fields, 0, 4);
    return Block(0x73, flags, fields);
  }

  static Bytes File(const Part& part, const Options&) {
    const Item& item = *part.item;
    // 0x8000 says that data follows the header, its length being the first field.
    std::uint16_t flags = 0x8000;
    if (part.splitBefore) flags |= 0x0001;
    if (part.splitAfter) flags |= 0x0002;
    if (item.markEncrypted || part.cipher) flags |= 0x0004;
    if (part.cipher) flags |= 0x0400;  // a salt follows the name
    // Folders are marked by all three dictionary bits, the same bits that hold a packed item's
    // dictionary size below (7 << 5 is 0xE0).
    if (item.kind == Item::Kind::Directory) flags |= 0x00E0;
    if (item.packed) flags |= (item.packed->dictionaryBits & 7) << 5;
    if (item.packed && item.packed->solid) flags |= 0x0010;
    std::string name = item.name;
    std::replace(name.begin(), name.end(), '/', '\\');
    if (std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; })) {
      flags |= 0x0200;  // a UTF-8 name: the Unicode flag and no NUL in the field
    }
    const Contents contents{item, item.kind == Item::Kind::Symlink};
    // The size after decryption and unpacking, while part.length counts stored bytes: a stored
    // file of 20 bytes, encrypted, has 20 here and 32 there.
    const std::uint64_t unpSize = item.packed ? item.packed->unpackedSize : contents.Size();
    // If either size exceeds 32 bits, both high halves are written, as one flag covers the pair.
    const bool large = part.length > 0xFFFFFFFFu || unpSize > 0xFFFFFFFFu;
    if (large) flags |= 0x0100;
    Bytes fields;
    PutLe(fields, part.length, 4);
    PutLe(fields, unpSize, 4);
    fields.push_back(3);  // Unix
    PutLe(fields, part.crc, 4);
    PutLe(fields, DosTime(item.mtime), 4);
    // AES needs an extractor of version 2.9 at least.
    const unsigned storedVersion = part.cipher ? 29 : 20;
    fields.push_back(static_cast<std::uint8_t>(item.packed ? item.packed->unpVer : storedVersion));
    fields.push_back(static_cast<std::uint8_t>(0x30 + (item.packed ? item.packed->method : 0)));
    PutLe(fields, name.size(), 2);
    PutLe(fields, TypeBits(item.kind) | (item.mode & 07777), 4);
    if (large) {
      PutLe(fields, part.length >> 32, 4);
      PutLe(fields, unpSize >> 32, 4);
    }
    PutText(fields, name);
    // The salt lies behind the name but is not counted in the name's length.
    if (part.cipher) {
      const auto& salt = part.cipher->rar4Salt();
      fields.insert(fields.end(), salt.begin(), salt.end());
    }
    return Block(0x74, flags, fields);
  }

  // Laid out like a file header, under type 0x7A and the name CMT. The text is stored unpacked, so
  // both sizes are equal.
  static Bytes Comment(const std::string& text) {
    const Bytes data(text.begin(), text.end());
    Bytes fields;
    PutLe(fields, data.size(), 4);
    PutLe(fields, data.size(), 4);
    fields.push_back(3);
    PutLe(fields, crc32(0, data.data(), static_cast<uInt>(data.size())), 4);
    PutLe(fields, 0, 4);
    fields.push_back(20);
    fields.push_back(0x30);
    PutLe(fields, 3, 2);
    PutLe(fields, 0, 4);
    PutText(fields, "CMT");
    Bytes block = Block(0x7A, 0x8000, fields);
    block.insert(block.end(), data.begin(), data.end());
    return block;
  }

  static Bytes End(bool more) { return Block(0x7B, 0x4000 | (more ? 0x0001 : 0), {}); }

 private:
  // The size counts 7 bytes of CRC, type, flags and size plus the fields, but not the data behind
  // the block. The CRC is the low half of a CRC32 over everything after itself, so it has to be
  // computed last.
  static Bytes Block(std::uint8_t type, std::uint16_t flags, const Bytes& fields) {
    Bytes body{type};
    PutLe(body, flags, 2);
    PutLe(body, 7 + fields.size(), 2);
    body.insert(body.end(), fields.begin(), fields.end());
    Bytes block;
    PutLe(block, crc32(0, body.data(), static_cast<uInt>(body.size())) & 0xFFFF, 2);
    block.insert(block.end(), body.begin(), body.end());
    return block;
  }
};

class Rar5Headers {
 public:
  static Bytes Signature() { return Bytes(std::begin(kRar5Signature), std::end(kRar5Signature)); }

  static Bytes Main(const Options& options, std::uint64_t index, bool multi) {
    Bytes fields;
    PutVint(fields,
            (multi ? 0x0001 : 0) | (index > 0 ? 0x0002 : 0) | (options.solidFlag ? 0x0004 : 0));
    // The first volume leaves its number out; flag 0x0002 tells readers whether the field is
    // there.
    if (index > 0) PutVint(fields, index);
    return Header(1, 0, fields, {}, 0);
  }

  static Bytes ArchiveEncryption(const ArchiveCipher& cipher) {
    return Header(4, 0, cipher.Rar5ArchiveRecord(), {}, 0);
  }

  static Bytes File(const Part& part, const Options& options) {
    const Item& item = *part.item;
    Bytes extra;
    if (part.cipher) AddRecord(extra, part.cipher->Rar5FileRecord(part.iv));
    // Only makes the header claim encryption, with a zero salt and IV. It does not encrypt the
    // data; that depends on the password alone.
    if (item.markEncrypted) {
      Bytes record;
      PutVint(record, 0x01);
      PutVint(record, 0);  // AES-256
      PutVint(record, 0);
      record.push_back(15);
      record.resize(record.size() + 32, 0);  // salt and IV
      AddRecord(extra, record);
    }
    // Packed items get no hash record, because Checksums reads their packed bytes and not the
    // unpacked contents.
    if (options.blake2sp && item.kind == Item::Kind::File && !item.packed) {
      Bytes record;
      PutVint(record, 0x02);
      PutVint(record, 0);  // BLAKE2sp
      // The encryption record announces tweaked checksums, so the hash has to be stored in that
      // form, like the CRC32 below.
      auto digest = part.cipher ? part.cipher->TweakBlake2sp(part.blake2sp) : part.blake2sp;
      // Spoils the hash in the item's last part only; the hashes of earlier parts still match
      // their data.
      if (item.wrongBlake2sp && !part.splitAfter) digest[0] ^= 0xFF;
      record.insert(record.end(), digest.begin(), digest.end());
      AddRecord(extra, record);
    }
    // 0x10 is the Windows directory attribute. It marks a link as pointing to a folder and also
    // sets the header's own directory flag.
    const bool windowsFolder = item.windowsAttributes && (*item.windowsAttributes & 0x10);
    if (item.kind == Item::Kind::Symlink || item.kind == Item::Kind::HardLink ||
        item.kind == Item::Kind::FileCopy) {
      // Redirection types: 1 Unix symlink, 2 Windows symlink, 4 hard link, 5 file copy.
      const unsigned symlinkType = item.windowsAttributes ? 2 : 1;
      const unsigned type = item.kind == Item::Kind::Symlink    ? symlinkType
                            : item.kind == Item::Kind::HardLink ? 4
                                                                : 5;
      Bytes record;
      PutVint(record, 0x05);
      PutVint(record, type);
      PutVint(record, windowsFolder ? 0x0001 : 0);
      PutVint(record, item.linkTarget.size());
      PutText(record, item.linkTarget);
      AddRecord(extra, record);
    }
    const bool directory = item.kind == Item::Kind::Directory || windowsFolder;
    Bytes fields;
    PutVint(fields, (directory ? 0x0001 : 0) | 0x0002 | 0x0004);  // mtime and CRC32 present
    // The plain size, taken without the cipher. The padded size of the part goes into the header
    // as its data size.
    PutVint(fields, item.packed ? item.packed->unpackedSize : Contents{item, false}.Size());
    PutVint(fields, item.windowsAttributes ? *item.windowsAttributes
                                           : TypeBits(item.kind) | (item.mode & 07777));
    PutLe(fields, static_cast<std::uint64_t>(item.mtime), 4);
    PutLe(fields, part.cipher ? part.cipher->TweakCrc32(part.crc) : part.crc, 4);
    // Stored unless the data came packed.
    const PackedData* packed = item.packed ? &*item.packed : nullptr;
    // Bit fields: algorithm version from bit 0, solid at bit 6, method from bit 7, dictionary size
    // from bit 10 and its fraction from bit 15. Zero means method 0, stored.
    PutVint(fields, packed ? (packed->algorithmVersion | (packed->solid ? 0x0040 : 0) |
                              packed->method << 7 | packed->dictionaryBits << 10 |
                              packed->dictionaryFraction << 15)
                           : 0);
    PutVint(fields, item.windowsAttributes ? 0 : 1);  // Windows or Unix
    PutVint(fields, item.name.size());
    PutText(fields, item.name);
    // Every file header has a data area, empty for folders and links, as RAR writes them.
    const std::uint64_t flags =
        0x0002 | (part.splitBefore ? 0x0008 : 0) | (part.splitAfter ? 0x0010 : 0);
    return Header(2, flags, fields, extra, part.length);
  }

  static Bytes Comment(const std::string& text) {
    Bytes data(text.begin(), text.end());
    data.push_back(0);  // as RAR writes it
    Bytes fields;
    // Only the CRC32 is announced, so no time field follows the attributes as it does in a file
    // header.
    PutVint(fields, 0x0004);
    PutVint(fields, data.size());
    PutVint(fields, 0);
    PutLe(fields, crc32(0, data.data(), static_cast<uInt>(data.size())), 4);
    PutVint(fields, 0);
    PutVint(fields, 1);
    PutVint(fields, 3);
    PutText(fields, "CMT");
    Bytes header = Header(3, 0x0002, fields, {}, data.size());
    header.insert(header.end(), data.begin(), data.end());
    return header;
  }

  static Bytes End(bool more) {
    Bytes fields;
    PutVint(fields, more ? 0x0001 : 0);
    return Header(5, 0, fields, {}, 0);
  }

 private:
  // The leading size counts the record from its type onward, not itself.
  static void AddRecord(Bytes& extra, const Bytes& record) {
    PutVint(extra, record.size());
    extra.insert(extra.end(), record.begin(), record.end());
  }

  // Sets the extra area's flag itself, while callers pass 0x0002 when data follows; the data size
  // is then written even if it is 0. The size field counts what comes after it, and the CRC32
  // covers the size field too. End(false) has a body of 3 bytes (type, flags, one field), so it
  // takes 4 + 1 + 3 = 8 bytes.
  static Bytes Header(std::uint64_t type, std::uint64_t flags, const Bytes& fields,
                      const Bytes& extra, std::uint64_t dataSize) {
    if (!extra.empty()) flags |= 0x0001;
    Bytes body;
    PutVint(body, type);
    PutVint(body, flags);
    if (flags & 0x0001) PutVint(body, extra.size());
    if (flags & 0x0002) PutVint(body, dataSize);
    body.insert(body.end(), fields.begin(), fields.end());
    body.insert(body.end(), extra.begin(), extra.end());
    Bytes sized;
    PutVint(sized, body.size());
    sized.insert(sized.end(), body.begin(), body.end());
    Bytes header;
    PutLe(header, crc32(0, sized.data(), static_cast<uInt>(sized.size())), 4);
    header.insert(header.end(), sized.begin(), sized.end());
    return header;
  }
};

class VolumeFile {
 public:
  void Open(const std::string& path) {
    // Closing the previous volume here lets its late write errors surface as WriteError before a
    // new file is created.
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) throw WriteError("cannot create " + path);
    path_ = path;
    written_ = 0;
  }
  void Write(const std::uint8_t* data, std::size_t size) {
    if (std::fwrite(data, 1, size, file_) != size) throw WriteError("cannot write " + path_);
    written_ += size;
  }
  void Write(const Bytes& bytes) { Write(bytes.data(), bytes.size()); }
  // Buffered bytes may reach the disk only in fclose, so a full disk can show up here. The pointer
  // is cleared before the throw, or the destructor would close the file a second time.
  void Close() {
    if (file_ != nullptr && std::fclose(file_) != 0) {
      file_ = nullptr;
      throw WriteError("cannot write " + path_);
    }
    file_ = nullptr;
  }
  // Runs with an open file when an exception unwinds Write, so it ignores the result instead of
  // throwing.
  ~VolumeFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  std::uint64_t written() const { return written_; }

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t written_ = 0;
};

// `rar4` must agree with `Headers`, since the data layout follows the flag and the block layout
// follows the type.
template <typename Headers>
std::vector<std::string> Write(const std::string& firstVolume, const std::vector<Item>& items,
                               const Options& options, bool rar4) {
  const bool multi = options.volumeSize > 0;
  std::vector<std::string> names{firstVolume};
  std::optional<ArchiveCipher> cipher;
  if (!options.password.empty()) cipher.emplace(!rar4, options.password, options.kdfCount);
  const ArchiveCipher* headerCipher = options.encryptHeaders && cipher ? &*cipher : nullptr;
  if (headerCipher && !options.comment.empty()) {
    throw WriteError("no archive comment with encrypted headers");
  }
  // A header as stored: encrypted when the headers are.
  auto seal = [&](const Bytes& header) {
    // RAR 5 draws a new IV on every call, so sealing a header twice gives different bytes of equal
    // length. That is enough for the measuring calls below.
    return headerCipher ? headerCipher->EncryptHeader(header) : header;
  };
  VolumeFile out;
  auto startVolume = [&] {
    out.Open(names.back());
    out.Write(Headers::Signature());
    if constexpr (std::is_same_v<Headers, Rar4Headers>) {
      out.Write(Headers::Main(options, names.size() == 1, multi));
    } else {
      // RAR 5 encrypts the main header too, behind a clear encryption header.
      if (headerCipher) out.Write(Headers::ArchiveEncryption(*headerCipher));
      out.Write(seal(Headers::Main(options, names.size() - 1, multi)));
    }
  };
  // RAR 5 volumes always get an end block, RAR 4 ones only when the options ask for it.
  auto endVolume = [&](bool more) {
    if (!rar4 || options.endBlock) out.Write(seal(Headers::End(more)));
  };
  // The old volume is ended, marked as continued, before its successor's name is added, because
  // startVolume opens the last name in the list.
  auto nextVolume = [&] {
    endVolume(true);
    names.push_back(NextVolumeName(names.back(), options.naming));
    startVolume();
  };
  startVolume();
  if (!options.comment.empty()) out.Write(Headers::Comment(options.comment));
  // End(true) and End(false) have the same size, so this one value fits the last volume too. It is
  // reserved even when RAR 4 writes no end block.
  const std::uint64_t endSize = seal(Headers::End(true)).size();
  std::vector<std::uint8_t> buffer(kChunk);
  // A deque keeps its elements in place as it grows, so the pointer held by a Part stays valid.
  std::deque<ArchiveCipher> fileCiphers;  // saltPerFile: each file's own

  for (const Item& item : items) {
    if (multi && item.beginsVolume) nextVolume();
    const Contents plain{item, rar4 && item.kind == Item::Kind::Symlink};
    Part whole{&item, 0, plain.Size(), false, false};
    const bool blake2sp = !rar4 && options.blake2sp;
    // Taken over the plain contents before encryption. An unsplit item, and the last part of a
    // split one, carry these values.
    Checksums(plain, 0, plain.Size(), blake2sp, whole);
    // For packed items the sum just computed covers the packed bytes, so the CRC supplied with
    // them replaces it. An override comes last and wins over both.
    if (item.packed) whole.crc = item.packed->crc;
    if (item.crcOverride) whole.crc = *item.crcOverride;
    std::string encrypted;
    if (cipher && item.kind == Item::Kind::File) {
      whole.cipher = options.saltPerFile
                         ? &fileCiphers.emplace_back(!rar4, options.password, options.kdfCount)
                         : &*cipher;
      if (!rar4) whole.iv = whole.cipher->NewIv();
      std::string data(static_cast<std::size_t>(plain.Size()), '\0');
      plain.Read(0, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
      // Encrypted whole, before any splitting, so a volume may end in the middle of an AES block
      // and the parts still join into one CBC stream.
      encrypted = whole.cipher->EncryptData(data, whole.iv);
    }
    const Contents contents{item, plain.targetAsData, whole.cipher ? &encrypted : nullptr};
    const std::uint64_t total = contents.Size();
    // No condition here: an item without data must pass once to get its header.
    for (std::uint64_t offset = 0;;) {
      Part part = whole;
      part.offset = offset;
      part.splitBefore = offset > 0;
      part.length = total - offset;
      // Finds the first break beyond `offset`, which needs the breaks in ascending order. Breaks
      // at 100 and 250 in 300 bytes give parts of 100, 150 and 50. With encryption they count
      // encrypted bytes.
      const auto nextBreak =
          std::upper_bound(item.volumeBreaks.begin(), item.volumeBreaks.end(), offset);
      // An item with its own breaks ignores the volume size.
      const bool breaks = multi && !item.volumeBreaks.empty();
      if (breaks) {
        if (nextBreak != item.volumeBreaks.end() && *nextBreak < total)
          part.length = *nextBreak - offset;
      } else if (multi) {
        // Measured with all remaining data as the part's length. Cutting the part can only shorten
        // the size fields, so the final header is no larger than this.
        const std::uint64_t headerSize = seal(Headers::File(part, options)).size();
        const std::uint64_t used = out.written() + endSize + headerSize;
        const std::uint64_t room = used < options.volumeSize ? options.volumeSize - used : 0;
        // A RAR 4 volume holding only its signature and main header has 7 + 13 = 20 bytes, within
        // the limit of 39. A volume this empty is not left for another one, which would offer no
        // more room.
        const bool fresh = out.written() <= Headers::Signature().size() + 32;
        if (room == 0 && !fresh && (total > offset || total == 0)) {
          nextVolume();
          // Starts over at the same offset, as the room has to be worked out anew for the new
          // volume.
          continue;
        }
        // With a volume size of 1000, 20 bytes written, a 7-byte end block and a 50-byte header,
        // 923 bytes fit. At least one byte is taken while data remains, even past the volume size,
        // so that the loop moves on.
        part.length = std::min(part.length, std::max<std::uint64_t>(room, 1));
      }
      part.splitAfter = offset + part.length < total;
      // A part that continues carries the checksums of its own stored bytes, encrypted if the item
      // is. The last part keeps those of the whole item. The header holds them, so this must come
      // before it is written.
      if (part.splitAfter) Checksums(contents, offset, part.length, blake2sp, part);
      out.Write(seal(Headers::File(part, options)));
      for (std::uint64_t done = 0; done < part.length;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(part.length - done, kChunk));
        contents.Read(offset + done, buffer.data(), n);
        out.Write(buffer.data(), n);
        done += n;
      }
      offset += part.length;
      if (offset >= total) break;
      // With a volume size no change is needed here: the next pass finds no room and moves on by
      // itself.
      if (breaks) nextVolume();
    }
  }
  endVolume(false);
  // Closed explicitly so that a failing last write is thrown; the destructor would swallow it.
  out.Close();
  return names;
}

}  // namespace

// Without literal data the item has `size` generated bytes.
std::uint64_t Item::DataSize() const { return data.empty() ? size : data.size(); }

void Item::ReadData(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
  if (!data.empty()) {
    std::copy_n(data.data() + offset, count, out);
    return;
  }
  // A repeatable pattern: each 8-byte word is a mix of its index.
  for (std::size_t i = 0; i < count; ++i) {
    // A byte depends on its position alone, so reads in pieces of any size agree. Offset 19 is
    // byte 3 of word 2. Word 0 mixes to zero, so the first 8 bytes are zero.
    const std::uint64_t at = offset + i;
    std::uint64_t x = (at >> 3) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 32;
    out[i] = static_cast<std::uint8_t>(x >> (8 * (at & 7)));
  }
}

std::string NextVolumeName(const std::string& name, Naming naming) {
  std::string next = name;
  const std::size_t dot = next.rfind('.');
  if (dot == std::string::npos || dot < 1) throw WriteError("a volume needs an extension: " + name);
  if (naming == Naming::Old) {
    if (next.compare(dot, std::string::npos, ".rar") == 0) return next.substr(0, dot) + ".r00";
    // Counts up the digits behind the letter, carrying over nines: .r09 becomes .r10. When all are
    // nines the letter moves on, .r99 to .s00.
    for (std::size_t i = next.size(); i-- > dot + 2;) {
      if (next[i] != '9') {
        ++next[i];
        return next;
      }
      next[i] = '0';
    }
    ++next[dot + 1];
    return next;
  }
  // name.partN.rar: add one to N, keeping its width.
  std::size_t i = dot;
  while (i > 0 && next[i - 1] == '9') next[--i] = '0';
  // Trailing nines are zeros by now. If no digit stands before them to take the carry, a 1 is
  // inserted and the name grows: part09 becomes part10, and so does part9.
  if (i == 0 || next[i - 1] < '0' || next[i - 1] > '8') {
    next.insert(next.begin() + static_cast<std::ptrdiff_t>(i), '1');
  } else {
    ++next[i - 1];
  }
  return next;
}

std::vector<std::string> WriteArchive(const std::string& firstVolume,
                                      const std::vector<Item>& items, const Options& options) {
  if (options.format == Format::Rar4) {
    // Checked for all items up front, so a refused list leaves no half-written volume behind.
    for (const Item& item : items) {
      if (item.kind == Item::Kind::HardLink || item.kind == Item::Kind::FileCopy) {
        throw WriteError("RAR 4 archives hold no hard links or file copies: " + item.name);
      }
    }
    return Write<Rar4Headers>(firstVolume, items, options, true);
  }
  return Write<Rar5Headers>(firstVolume, items, options, false);
}

}  // namespace mkrar
