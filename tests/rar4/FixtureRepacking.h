// Archives made at test time from a fixture's bytes: the location of an entry's packed data,
// and the same entry re-packed as a volume set, its packed stream cut into parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rar4_test {

// Where a RAR 4 archive's first file header and its packed data lie.
struct FirstEntry {
  std::size_t mainHeader = 0;  // offset of the main header
  std::size_t header = 0;      // offset of the file header
  std::size_t headerSize = 0;
  std::size_t data = 0;  // offset of the packed data
  std::size_t dataSize = 0;
};

// Walks the blocks of `archive` (skipping sub-blocks) to its first file header. Returns false
// when the archive is not a plain RAR 4 archive that has one.
bool FindFirstEntry(const std::vector<std::uint8_t>& archive, FirstEntry& entry);

// Rewrites the version needed to extract of the first file (and its header's CRC).
bool SetFirstEntryUnpackVersion(std::vector<std::uint8_t>& archive, std::uint8_t version);

// Writes the first file of `archive` as `parts` volumes `<base>.partNN.rar` in `folder`, each
// holding an equal share of its packed data. Returns the first volume's path.
std::string SplitFirstEntry(const std::vector<std::uint8_t>& archive, const std::string& folder,
                            const std::string& base, int parts);

}  // namespace rar4_test
