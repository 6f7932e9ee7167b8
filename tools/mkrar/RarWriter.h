// mkrar's writer of stored RAR archives, for tests, the benchmark and the sample release.
//
// It writes RAR 4 (either volume naming) and RAR 5 archives with stored data only: files,
// folders, symbolic and hard links, file copies (RAR 5), an archive comment, volumes of a given
// size, and on request deliberately wrong checksums or an encryption mark without encryption.
// With a password it encrypts the files' data (AES as RAR 3.x/4.x and RAR 5 do) and, on
// request, every header (Encrypt.h); compressed data comes from compress/ (Compress.h) and is
// stored as it is. Names are written as given, so tests can make hostile ones. It is not a
// general archiver.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace mkrar {

enum class Format { Rar4, Rar5 };
enum class Naming { New, Old };  // name.part1.rar ...; or name.rar, name.r00 ...

// Data that some other archiver has already packed, stored here as it is: lets tests split
// compressed data across volumes without a compressor of our own.
struct PackedData {
  std::string bytes;
  std::uint64_t unpackedSize = 0;
  std::uint32_t crc = 0;            // of the unpacked data
  unsigned method = 3;              // 1 fastest ... 5 best
  unsigned unpVer = 29;             // RAR 4's version needed to extract
  unsigned dictionaryBits = 0;      // RAR 4: 64 KB << bits; RAR 5: 128 KB << bits
  unsigned dictionaryFraction = 0;  // RAR 5, algorithm version 1: plus fraction / 32 of that
  unsigned algorithmVersion = 0;    // RAR 5: 0, or 1 for RAR 7.0's
  bool solid = false;  // continues the previous file's stream (RAR 4 flag 0x0010, RAR 5 0x0040)
  std::vector<std::uint64_t> blockEnds;  // RAR 5: where each compressed block ends in `bytes`
};

struct Item {
  enum class Kind { File, Directory, Symlink, HardLink, FileCopy };  // the last two: RAR 5 only
  Kind kind = Kind::File;
  std::string name;  // '/' between folders; RAR 4 archives store '\'
  // The contents: `data`, or `size` bytes of a repeatable pattern when `data` is empty.
  std::string data;
  std::uint64_t size = 0;
  std::string linkTarget;
  unsigned mode = 0644;
  std::int64_t mtime = 1'000'000'000;        // Unix seconds
  std::optional<std::uint32_t> crcOverride;  // written instead of the right CRC32
  bool wrongBlake2sp = false;                // RAR 5 with a hash: write a wrong one
  bool markEncrypted = false;                // flag the entry as encrypted (data stays plain)
  std::optional<PackedData> packed;          // File: already packed contents
  bool beginsVolume = false;  // in a volume set: the item's header opens a new volume
  // RAR 5: written as a Windows host writes it, with these DOS attributes instead of `mode`;
  // with the directory attribute (0x10) the item has the folder flag, and a Symlink is a
  // Windows symlink to a folder.
  std::optional<std::uint32_t> windowsAttributes;
  // In a volume set: the offsets of the data area (as stored) at which it continues in the
  // next volume, in place of the splits the volume size makes.
  std::vector<std::uint64_t> volumeBreaks;

  std::uint64_t DataSize() const;
  // Copies `count` bytes of the contents from `offset` into `out`.
  void ReadData(std::uint64_t offset, std::uint8_t* out, std::size_t count) const;
};

struct Options {
  Format format = Format::Rar4;
  Naming naming = Naming::New;
  std::uint64_t volumeSize = 0;  // 0: one volume
  bool solidFlag = false;        // set the archive's solid flag (the data stays stored)
  bool blake2sp = false;         // RAR 5: add BLAKE2sp hash records
  bool endBlock = true;          // RAR 4: false writes no end block, as RAR 2.x did
  std::string password{};        // UTF-8; not empty: the files' data is encrypted
  bool encryptHeaders = false;   // with a password: every header after the main one too
  unsigned kdfCount = 15;        // RAR 5: log2 of the key derivation's iterations
  bool saltPerFile = false;      // with a password: a salt (and key) of its own for each file,
                                 // as an archive added to file by file has
  std::string comment;
};

class WriteError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the archive; `firstVolume` names the first volume (name.part1.rar or name.rar for
// a volume set). Returns the paths of the volumes written. Throws WriteError.
std::vector<std::string> WriteArchive(const std::string& firstVolume,
                                      const std::vector<Item>& items, const Options& options);

// The name of the volume after `name` in `naming`.
std::string NextVolumeName(const std::string& name, Naming naming);

}  // namespace mkrar
