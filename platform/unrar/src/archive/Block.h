// The blocks of an archive volume as the two format readers hand them to the volume set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/Entry.h"
#include "archive/VolumeFile.h"

namespace unrar {

// What a volume's opening blocks say about the archive.
struct MainHeader {
  ArchiveFormat format = ArchiveFormat::Rar4;
  bool isVolume = false;
  bool solid = false;
  bool newNaming = false;
  bool firstVolume = false;
  bool encryptedHeaders = false;
  std::uint64_t volumeNumber = 0;  // RAR 5 only; 0 for the first volume
  // RAR 4's old-style comment embedded in the main header.
  std::vector<std::uint8_t> oldComment;
  bool oldCommentStored = true;
  std::uint8_t oldCommentVersion = 0;
  std::uint16_t oldCommentCrc = 0;
  std::uint16_t oldCommentSize = 0;
};

enum class BlockKind {
  File,     // a file header; its data follows
  Comment,  // the archive comment (a CMT sub-block or service header); its data follows
  End,      // end of this volume
  Main,     // RAR 5's main header, read among the blocks when the headers are encrypted
  Other,    // anything else; its data is skipped
};

struct Block {
  BlockKind kind = BlockKind::Other;
  Entry entry;  // File and Comment
  std::uint64_t dataSize = 0;
  bool moreVolumes = false;  // End: another volume follows
  MainHeader main;           // Main
};

// Result of reading a block: Ok, the clean end of the file (no end block), or why it failed.
// The two password results leave nothing consumed that matters: the block can be read again
// once another password is set. KeyLimit: the handle derives no key for another salt.
enum class ReadStatus { Ok, EndOfFile, Damaged, ReadError, NoPassword, WrongPassword, KeyLimit };

class FormatReader {
 public:
  virtual ~FormatReader() = default;
  // Reads the main header (and, for RAR 5, an encryption header before it) that follows the
  // signature.
  virtual ReadStatus ReadMain(VolumeFile& file, MainHeader& main) = 0;
  // Reads the next block header; its data, if any, is left unread.
  virtual ReadStatus ReadBlock(VolumeFile& file, Block& block) = 0;
};

}  // namespace unrar
