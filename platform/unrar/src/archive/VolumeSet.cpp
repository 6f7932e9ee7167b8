/*
 * Presents the volumes of a RAR 4 or RAR 5 archive as one run of entries with their data. Open
 * detects the format, creates its reader and, unless headers are encrypted, reads ahead to the
 * first file or end block, which it parks for NextEntry. NextEntry, ReadData and SkipData share
 * one position: the open volume, the bytes left of the current part, and lastPart_, which tells
 * whether the data goes on in another volume. Reading and skipping both cross volumes through
 * NextPart. The first error given to Fail is kept and stops all three.
 */
#include "archive/VolumeSet.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Crc32.h"
#include "archive/CommentDecoder.h"
#include "archive/Rar4Reader.h"
#include "archive/Rar5Reader.h"

namespace unrar {

namespace {

constexpr std::uint8_t kRar4Marker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
// The two markers first differ at their seventh byte, so no input matches both.
constexpr std::uint8_t kRar5Marker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};
constexpr std::size_t kSfxSearchLimit = 1024 * 1024;
// The most comment text kept; a longer comment is cut there, as a small buffer cuts it.
constexpr std::size_t kCommentLimit = 1024 * 1024;
// A compressed comment is decoded in memory whole before it is cut: within these sizes.
constexpr std::uint64_t kPackedCommentLimit = 16 * kCommentLimit;
// With the 1 MiB text limit these come to 16 MiB packed and 64 MiB unpacked.
constexpr std::uint64_t kUnpackedCommentLimit = 64 * kCommentLimit;

enum class Signature { Rar4, Rar5, None, ReadError };

Signature MatchSignature(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= sizeof kRar5Marker &&
      std::equal(std::begin(kRar5Marker), std::end(kRar5Marker), bytes.begin())) {
    return Signature::Rar5;
  }
  if (bytes.size() >= sizeof kRar4Marker &&
      std::equal(std::begin(kRar4Marker), std::end(kRar4Marker), bytes.begin())) {
    return Signature::Rar4;
  }
  return Signature::None;
}

// Finds the signature at the start of the file or, behind a self-extracting module (an MZ or
// ELF executable), within its first megabyte; leaves the file just past it.
Signature FindSignature(VolumeFile& file) {
  std::vector<std::uint8_t> head(sizeof kRar5Marker);
  std::ptrdiff_t n = file.Read(head.data(), head.size());
  if (n < 0) return Signature::ReadError;
  head.resize(static_cast<std::size_t>(n));
  Signature found = MatchSignature(head);
  if (found != Signature::None) {
    // Eight bytes were read, one more than the RAR 4 marker has, so the position is set
    // explicitly.
    return file.Seek(found == Signature::Rar5 ? 8 : 7) ? found : Signature::ReadError;
  }
  const bool executable =
      (n >= 2 && head[0] == 'M' && head[1] == 'Z') ||
      (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F');
  if (!executable) return Signature::None;
  head.resize(kSfxSearchLimit);
  // Reading again from the start makes an index into head a file offset as well.
  if (!file.Seek(0)) return Signature::ReadError;
  n = file.Read(head.data(), head.size());
  if (n < 0) return Signature::ReadError;
  head.resize(static_cast<std::size_t>(n));
  // Offset 0 has been tested already. The bound uses the shorter marker, so a RAR 4 marker in the
  // very last seven bytes is still found; MatchSignature checks the length for the longer one
  // itself.
  for (std::size_t at = 1; at + sizeof kRar4Marker <= head.size(); ++at) {
    if (head[at] != 0x52) continue;
    found = MatchSignature(std::span(head).subspan(at));
    if (found == Signature::None) continue;
    return file.Seek(at + (found == Signature::Rar5 ? 8 : 7)) ? found : Signature::ReadError;
  }
  return Signature::None;
}

int CodeOf(ReadStatus status) {
  switch (status) {
    case ReadStatus::Ok:
      return 0;
    case ReadStatus::EndOfFile:
      return ERAR_END_ARCHIVE;
    case ReadStatus::ReadError:
      return ERAR_EREAD;
    case ReadStatus::NoPassword:
      return ERAR_MISSING_PASSWORD;
    case ReadStatus::WrongPassword:
      return ERAR_BAD_PASSWORD;
    case ReadStatus::KeyLimit:
      return ERAR_KEY_LIMIT;
    case ReadStatus::Damaged:
      break;
  }
  return ERAR_BAD_DATA;
}

}  // namespace

VolumeSet::VolumeSet() = default;
VolumeSet::~VolumeSet() = default;

// The first error wins: after ERAR_EREAD, a later Fail(ERAR_BAD_DATA) still returns ERAR_EREAD.
int VolumeSet::Fail(int code) {
  if (error_ == 0) error_ = code;
  return error_;
}

// Expects volume_ to be open at its start; `path` is only recorded. The reader made for the first
// volume serves the later ones, so their format must match. Errors are returned without being
// recorded, which is left to the caller.
int VolumeSet::OpenVolume(const std::string& path, bool first) {
  switch (FindSignature(volume_)) {
    case Signature::Rar4:
      if (!first && main_.format != ArchiveFormat::Rar4) return ERAR_BAD_DATA;
      if (first) reader_ = std::make_unique<Rar4Reader>(keyring_);
      break;
    case Signature::Rar5:
      if (!first && main_.format != ArchiveFormat::Rar5) return ERAR_BAD_DATA;
      if (first) reader_ = std::make_unique<Rar5Reader>(keyring_);
      break;
    case Signature::None:
      return first ? ERAR_BAD_ARCHIVE : ERAR_BAD_DATA;
    case Signature::ReadError:
      return ERAR_EREAD;
  }
  // A separate header keeps main_ describing the previous volume until the new one is accepted,
  // because the check below compares their numbers: after volume 2 only volume 3 will do.
  MainHeader main;
  const ReadStatus status = reader_->ReadMain(volume_, main);
  if (status != ReadStatus::Ok) return CodeOf(status);
  if (!first) {
    // The next volume must belong to the set and, where the format numbers them, follow.
    // RAR 5 with encrypted headers says so only in its encrypted main header, read later.
    const bool hidden = main.format == ArchiveFormat::Rar5 && main.encryptedHeaders;
    if (!hidden && (!main.isVolume || (main.format == ArchiveFormat::Rar5 &&
                                       main.volumeNumber != main_.volumeNumber + 1))) {
      return ERAR_BAD_DATA;
    }
  }
  main_ = main;
  volumeName_ = path;
  return 0;
}

int VolumeSet::Open(const std::string& path) {
  if (!volume_.Open(path)) return ERAR_EOPEN;
  if (const int code = OpenVolume(path, true)) return code;
  firstMain_ = main_;
  firstVolumeName_ = path;
  // The naming is settled by the first volume and used for every later one.
  naming_ = main_.newNaming ? VolumeNaming::New : VolumeNaming::Old;
  if (!main_.oldComment.empty() || main_.oldCommentSize > 0) ReadOldComment();
  // Encrypted headers wait for the password: the first header read needs it.
  if (main_.encryptedHeaders) return 0;

  // The archive comment comes before the first file header.
  for (;;) {
    // A failed status is parked along with the block, so that NextEntry reports it as if it had
    // just read it.
    pendingStatus_ = reader_->ReadBlock(volume_, pending_);
    if (pendingStatus_ != ReadStatus::Ok || pending_.kind == BlockKind::File ||
        pending_.kind == BlockKind::End) {
      break;
    }
    // Only one comment is taken: after an old-style comment in the main header, or a first comment
    // block, further ones are skipped.
    const int code = pending_.kind == BlockKind::Comment && !comment_.present
                         ? ReadComment(pending_)
                         : SkipBytes(pending_.dataSize);
    if (code != 0) {
      // Open still succeeds here; the recorded error comes out of the first NextEntry call.
      Fail(code);
      break;
    }
  }
  havePending_ = true;
  return 0;
}

// Problems with this comment go into comment_.state alone and do not stop the archive from being
// read. State 1 means the text is there; the failures store an ERAR code instead.
void VolumeSet::ReadOldComment() {
  comment_.present = true;
  if (main_.oldComment.empty()) {
    comment_.state = ERAR_BAD_DATA;  // the embedded block was damaged
    return;
  }
  std::vector<std::uint8_t> text = main_.oldComment;
  if (!main_.oldCommentStored) {
    auto decoded = DecodeRar4Comment(text, main_.oldCommentSize, main_.oldCommentVersion);
    if (!decoded) {
      comment_.state = ERAR_UNKNOWN_FORMAT;
      return;
    }
    text = std::move(*decoded);
  }
  // The stored checksum is the low half of the CRC32: 0x1234ABCD is compared as 0xABCD.
  if ((Crc32(text.data(), text.size()) & 0xFFFF) != main_.oldCommentCrc) {
    comment_.state = ERAR_BAD_DATA;
    return;
  }
  comment_.state = 1;
  comment_.text.assign(text.begin(), text.end());
}

// Reads all `size` bytes, so that the CRC covers the whole comment and the volume ends up behind
// it, but stores no more than `keep` of them.
int VolumeSet::ReadCommentData(std::uint64_t size, std::size_t keep,
                               std::vector<std::uint8_t>& kept, std::uint32_t& crc) {
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 16)));
  crc = 0;
  for (std::uint64_t left = size; left != 0;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk.size()));
    const std::ptrdiff_t n = volume_.Read(chunk.data(), want);
    if (n < 0) return ERAR_EREAD;
    // Read comes up short only at the end of the file, so the volume ends inside the comment.
    if (static_cast<std::size_t>(n) < want) return ERAR_BAD_DATA;
    const std::span<const std::uint8_t> got(chunk.data(), want);
    crc = Crc32(got.data(), got.size(), crc);
    // Once `keep` bytes are stored the minimum is 0, and the rest only feeds the CRC.
    kept.insert(kept.end(), got.begin(), got.begin() + std::min(got.size(), keep - kept.size()));
    left -= want;
  }
  return 0;
}

// A nonzero return means the volume could not be moved past the block. A comment that is
// unreadable in itself returns 0, with the reason in comment_.state, and reading can go on to the
// next block.
int VolumeSet::ReadComment(const Block& block) {
  const Entry& cmt = block.entry;
  comment_.present = true;
  const bool tooLarge =
      !cmt.IsStored() && (block.dataSize > kPackedCommentLimit ||
                          cmt.unpSize > kUnpackedCommentLimit || !cmt.unpSizeKnown);
  if (cmt.encrypted || tooLarge) {
    comment_.state = cmt.encrypted ? ERAR_UNKNOWN_FORMAT : ERAR_SMALL_BUF;
    return SkipBytes(block.dataSize);
  }
  // One byte past the limit tells a cut text from one that only fills it.
  std::vector<std::uint8_t> data;
  std::uint32_t crc = 0;
  // A stored comment of 3 MiB keeps 1 MiB and one byte, which is then cut to 1 MiB. A compressed
  // one is needed whole by the decoder.
  const std::size_t keep =
      cmt.IsStored() ? kCommentLimit + 1 : static_cast<std::size_t>(block.dataSize);
  if (const int code = ReadCommentData(block.dataSize, keep, data, crc)) {
    if (code == ERAR_BAD_DATA) comment_.state = ERAR_BAD_DATA;
    return code;
  }
  std::uint64_t size = block.dataSize;
  if (!cmt.IsStored()) {
    auto decoded = cmt.format == ArchiveFormat::Rar4
                       ? DecodeRar4Comment(data, cmt.unpSize, cmt.unpVer)
                       : DecodeRar5Comment(data, cmt);
    if (!decoded) {
      comment_.state = ERAR_UNKNOWN_FORMAT;
      return 0;
    }
    data = std::move(*decoded);
    // The CRC so far was that of the packed bytes; the header's value is compared with the
    // unpacked text.
    crc = Crc32(data.data(), data.size());
    size = data.size();
  }
  if ((cmt.crc && crc != *cmt.crc) || (cmt.unpSizeKnown && size != cmt.unpSize)) {
    comment_.state = ERAR_BAD_DATA;
    return 0;
  }
  // When only the beginning of a long stored comment was kept, its last bytes are not the end of
  // the text, so zeros there stay.
  if (cmt.format == ArchiveFormat::Rar5 && data.size() == size) {
    while (!data.empty() && data.back() == 0) data.pop_back();  // writers add a NUL
  }
  comment_.cut = data.size() > kCommentLimit;
  if (comment_.cut) data.resize(kCommentLimit);
  comment_.state = 1;
  comment_.text.assign(data.begin(), data.end());
  return 0;
}

int VolumeSet::SkipBytes(std::uint64_t size) {
  // Past the end of the volume is damaged data (an absurd size), whatever a seek there says.
  const std::uint64_t here = volume_.Tell();
  // Comparing with the bytes left avoids adding `size` to the offset, which a huge value would
  // overflow; the first test keeps the subtraction from wrapping. At offset 100 of 150, skipping
  // 50 is allowed and 51 is not.
  if (here > volume_.size() || size > volume_.size() - here) return ERAR_BAD_DATA;
  return volume_.Skip(size) ? 0 : ERAR_EREAD;
}

// With `required` false a missing next volume is simply the end of the archive; otherwise the
// callback is asked for it. The current volume is closed first, so a failure leaves nothing to go
// back to.
int VolumeSet::AdvanceVolume(bool required) {
  std::string next = NextVolumeName(volumeName_, naming_);
  volume_.Close();
  if (!volume_.Open(next)) {
    if (!required) return ERAR_END_ARCHIVE;
    if (volumeCallback_ == nullptr) return ERAR_EOPEN;
    // The callback may put another name into the buffer, as a user pointing at the volume.
    std::vector<char> name(std::max<std::size_t>(next.size() + 1, 1024), '\0');
    std::memcpy(name.data(), next.data(), next.size());
    if (volumeCallback_(name.data(), RAR_VOL_ASK) == -1) return ERAR_EOPEN;
    // The callback may have filled the whole buffer, so the terminator is put back before it is
    // read as a string.
    name.back() = '\0';
    // This name is also what OpenVolume records, so the names of later volumes are derived from
    // it.
    next = name.data();
    if (!volume_.Open(next)) return ERAR_EOPEN;
  }
  if (volumeCallback_ != nullptr) {
    // The callback gets a copy here, and changes to it have no effect.
    std::vector<char> name(next.begin(), next.end());
    name.push_back('\0');
    if (volumeCallback_(name.data(), RAR_VOL_NOTIFY) == -1) return ERAR_EOPEN;
  }
  return OpenVolume(next, false);
}

// On Ok the block is a file or end block and the volume stands at its data.
ReadStatus VolumeSet::ReadBlockSkippingOthers(Block& block) {
  for (;;) {
    // Taken anew for each block, so a retry does not go through the blocks already skipped.
    const std::uint64_t start = volume_.Tell();
    const ReadStatus status = reader_->ReadBlock(volume_, block);
    if (status == ReadStatus::NoPassword || status == ReadStatus::WrongPassword) {
      // Back to the block's start, to read it again with another password.
      return volume_.Seek(start) ? status : ReadStatus::ReadError;
    }
    if (status != ReadStatus::Ok || block.kind == BlockKind::File || block.kind == BlockKind::End) {
      return status;
    }
    if (block.kind == BlockKind::Main) {
      // RAR 5's encrypted main header, read after the open.
      main_.isVolume = block.main.isVolume;
      main_.solid = block.main.solid;
      main_.volumeNumber = block.main.volumeNumber;
      // Still in the volume first opened, so the header kept for it is completed too.
      if (volumeName_ == firstVolumeName_) {
        firstMain_.isVolume = main_.isVolume;
        firstMain_.solid = main_.solid;
        firstMain_.volumeNumber = main_.volumeNumber;
        firstMain_.firstVolume = block.main.firstVolume;
      }
    }
    if (const int code = SkipBytes(block.dataSize)) {
      return code == ERAR_EREAD ? ReadStatus::ReadError : ReadStatus::Damaged;
    }
  }
}

int VolumeSet::NextEntry() {
  if (error_) return error_;
  if (ended_) return ERAR_END_ARCHIVE;
  // Whatever the caller left unread of the previous entry, in further volumes too, must be passed
  // before the next header can be read.
  if (const int code = SkipData()) return code;
  for (;;) {
    Block block;
    ReadStatus status;
    if (havePending_) {
      havePending_ = false;
      block = std::move(pending_);
      status = pendingStatus_;
    } else {
      status = ReadBlockSkippingOthers(block);
    }
    if (status == ReadStatus::EndOfFile) {
      // RAR 2.x wrote no end block; a volume set then simply goes on if the next one exists.
      const int code = main_.isVolume ? AdvanceVolume(false) : ERAR_END_ARCHIVE;
      if (code == 0) continue;
      if (code == ERAR_END_ARCHIVE) ended_ = true;
      return code == ERAR_END_ARCHIVE ? code : Fail(code);
    }
    if (status == ReadStatus::NoPassword || status == ReadStatus::WrongPassword) {
      return CodeOf(status);  // not lasting: read again with another password
    }
    if (status != ReadStatus::Ok) return Fail(CodeOf(status));
    if (block.kind == BlockKind::End) {
      if (!block.moreVolumes) {
        ended_ = true;
        return ERAR_END_ARCHIVE;
      }
      // The end block promises another volume, so a missing one is an error here.
      if (const int code = AdvanceVolume(true)) return Fail(code);
      continue;
    }
    if (block.kind != BlockKind::File) {
      if (const int code = SkipBytes(block.dataSize)) return Fail(code);
      continue;
    }
    if (block.entry.splitBefore) {
      // The rest of a file whose start is in an earlier volume than the one opened.
      lastPart_ = block.entry;
      // SkipData works from lastPart_ and partRemaining_, so setting both takes it through the
      // file's later volumes as well.
      partRemaining_ = block.dataSize;
      if (const int code = SkipData()) return code;
      continue;
    }
    entry_ = std::move(block.entry);
    // entry_ keeps the header of the first part, while lastPart_ is replaced at each volume
    // change.
    lastPart_ = entry_;
    partRemaining_ = block.dataSize;
    entryVolume_ = volumeName_;
    return 0;
  }
}

int VolumeSet::NextPart() {
  if (const int code = AdvanceVolume(true)) return Fail(code);
  Block block;
  const ReadStatus status = ReadBlockSkippingOthers(block);
  // Another part was promised, so running out of blocks here is damage and not a normal end.
  if (status != ReadStatus::Ok)
    return Fail(CodeOf(status) == ERAR_END_ARCHIVE ? ERAR_BAD_DATA : CodeOf(status));
  // The part must be the first file in the new volume, be marked as a continuation and carry the
  // same name.
  if (block.kind != BlockKind::File || !block.entry.splitBefore ||
      block.entry.name != lastPart_.name) {
    return Fail(ERAR_BAD_DATA);
  }
  lastPart_ = std::move(block.entry);
  partRemaining_ = block.dataSize;
  return 0;
}

// Returns 0 at the end of the entry and -1 once an error is recorded. One call does not read
// across a volume change: asked for 100 bytes with 30 left in the part, it gives at most 30, and
// the next call moves on.
std::ptrdiff_t VolumeSet::ReadData(std::uint8_t* buffer, std::size_t size) {
  if (error_) return -1;
  // A loop, because a part may hold no data at all.
  while (partRemaining_ == 0) {
    if (!lastPart_.splitAfter) return 0;
    if (NextPart() != 0) return -1;
  }
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, partRemaining_));
  const std::ptrdiff_t n = volume_.Read(buffer, want);
  if (n < 0) {
    Fail(ERAR_EREAD);
    return -1;
  }
  if (n == 0) {
    Fail(ERAR_BAD_DATA);  // the volume ends inside the data
    return -1;
  }
  partRemaining_ -= static_cast<std::uint64_t>(n);
  return n;
}

int VolumeSet::SkipData() {
  if (error_) return error_;
  for (;;) {
    // Each part is skipped by its own size, and NextPart checks each continuation just as it does
    // for reading.
    if (const int code = SkipBytes(partRemaining_)) return Fail(code);
    // Cleared before moving on, so that a later call does not skip the same bytes twice.
    partRemaining_ = 0;
    if (!lastPart_.splitAfter) return 0;
    if (const int code = NextPart()) return code;
  }
}

}  // namespace unrar
