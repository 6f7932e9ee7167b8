// The checks of a file's unpacked data: CRC32 always, BLAKE2sp when a RAR 5 header has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "archive/Entry.h"

namespace unrar {

class Checksum {
 public:
  explicit Checksum(bool withBlake2sp);
  ~Checksum();

  void Update(const std::uint8_t* data, std::size_t size);
  // True when the data seen matches what `entry` (the file's last part) records. A file
  // whose header records no checksum matches.
  bool Matches(const Entry& entry) const;
  // The same for an encrypted RAR 5 file whose header keeps its checksums keyed with
  // `hashKey`.
  bool MatchesKeyed(const Entry& entry, const std::array<std::uint8_t, 32>& hashKey) const;

 private:
  struct Blake2sp;
  std::array<std::uint8_t, 32> Blake2spDigest() const;
  std::uint32_t crc_;
  std::unique_ptr<Blake2sp> blake2sp_;
};

}  // namespace unrar
