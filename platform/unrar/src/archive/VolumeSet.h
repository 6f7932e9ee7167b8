// An archive as a sequence of entries over its volumes. The first volume is opened by name;
// each further one only when a header or the data needs it, reported to the change-volume
// callback before it is read. Structural failures (a damaged header, a truncated volume, a
// missing volume, a read error) are sticky: every later call reports the same code. A header
// that cannot be decrypted (no password, or a wrong one) is not: it is read again once the
// keyring has another password.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/Block.h"
#include "archive/VolumeFile.h"
#include "archive/VolumeNames.h"
#include "crypto/Keyring.h"
#include "unrar.h"

namespace unrar {

struct ArchiveComment {
  bool present = false;
  int state = 0;     // 1 read whole, or an ERAR code saying why it could not be read
  std::string text;  // RAR 5: UTF-8; RAR 4: the stored bytes
  bool cut = false;  // text holds only the start of a longer comment
};

class VolumeSet {
 public:
  VolumeSet();
  ~VolumeSet();

  // Opens the first volume, reads its main header and the archive comment. 0 or an ERAR code.
  int Open(const std::string& path);
  void SetVolumeCallback(RARChangeVolProc callback) { volumeCallback_ = callback; }

  // The password and keys for the encrypted headers and data of this archive.
  Keyring& keyring() { return keyring_; }

  const MainHeader& main() const { return firstMain_; }
  const ArchiveComment& comment() const { return comment_; }

  // Reads the next file header, leaving its data unread (the caller skips or reads it
  // first). 0, ERAR_END_ARCHIVE, or an error code; ERAR_MISSING_PASSWORD or
  // ERAR_BAD_PASSWORD, not sticky, when the headers are encrypted and the password is missing
  // or wrong.
  int NextEntry();
  // The current entry as its first part's header gives it, and the volume it was read in.
  const Entry& entry() const { return entry_; }
  const std::string& entryVolume() const { return entryVolume_; }
  // The current entry's part read most recently: at the end of the data, the last part,
  // whose header holds the whole file's checksum.
  const Entry& lastPart() const { return lastPart_; }

  // Reads the current entry's packed data, across volumes: bytes read, 0 at its end, -1 on a
  // failure whose code `error()` gives.
  std::ptrdiff_t ReadData(std::uint8_t* buffer, std::size_t size);
  // What ReadData gives before it opens the next volume.
  std::uint64_t partRemaining() const { return partRemaining_; }
  // Skips what is left of the current entry's data. 0 or an error code.
  int SkipData();
  // True when every byte of the current entry's data, all parts, has been consumed.
  bool DataConsumed() const { return partRemaining_ == 0 && !lastPart_.splitAfter; }
  int error() const { return error_; }

 private:
  int Fail(int code);
  int OpenVolume(const std::string& path, bool first);
  int AdvanceVolume(bool required);
  int NextPart();
  int SkipBytes(std::uint64_t size);
  int ReadComment(const Block& block);
  // Reads `size` bytes of comment data, keeping the first `keep` in `kept`, with the CRC32 of
  // all. 0, ERAR_BAD_DATA (the volume ends first) or ERAR_EREAD.
  int ReadCommentData(std::uint64_t size, std::size_t keep, std::vector<std::uint8_t>& kept,
                      std::uint32_t& crc);
  void ReadOldComment();
  ReadStatus ReadBlockSkippingOthers(Block& block);

  Keyring keyring_;
  VolumeFile volume_;
  std::unique_ptr<FormatReader> reader_;
  MainHeader firstMain_;
  MainHeader main_;
  std::string volumeName_;
  std::string firstVolumeName_;
  VolumeNaming naming_ = VolumeNaming::Old;
  ArchiveComment comment_;
  RARChangeVolProc volumeCallback_ = nullptr;

  bool havePending_ = false;
  ReadStatus pendingStatus_ = ReadStatus::Ok;
  Block pending_;
  Entry entry_;
  Entry lastPart_;
  std::string entryVolume_;
  std::uint64_t partRemaining_ = 0;
  bool ended_ = false;
  int error_ = 0;
};

}  // namespace unrar
