/*
 * Replaces the contents of file items with packed data, reading each file whole into memory and
 * passing it to a block stream. The stream's lifetime is what makes an archive solid: one stream
 * kept across the loop lets later files build on earlier ones, while a new stream per file keeps
 * them independent.
 */
#include "Compress.h"

#include <zlib.h>

#include <memory>

#include "Rar20Stream.h"
#include "Rar29Stream.h"

namespace mkrar {

namespace {

std::unique_ptr<compress::BlockStream> NewStream(const Compression& compression) {
  if (compression.method == Method::Rar20)
    return std::make_unique<compress::Rar20Stream>(compression.audioChannels);
  return std::make_unique<compress::Rar29Stream>();
}

std::string Contents(const Item& item) {
  std::string data(item.DataSize(), '\0');
  item.ReadData(0, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
  return data;
}

}  // namespace

void Compress(std::vector<Item>& items, const Compression& compression) {
  if (compression.method == Method::Stored) return;
  if (compression.audioChannels > 4 ||
      (compression.audioChannels > 0 && compression.method != Method::Rar20))
    throw WriteError("multimedia mode takes RAR 2.0 and 1 to 4 channels");
  std::unique_ptr<compress::BlockStream> stream;
  for (Item& item : items) {
    if (item.kind != Item::Kind::File) continue;
    // Stays false for the first file that gets a stream, even in a solid archive, so that entry is
    // not marked as depending on an earlier one.
    const bool continues = compression.solid && stream != nullptr;
    // An empty file has no stream of its own to start; within a solid one it is a member
    // with no packed data, since decoders keep the stream going across compressed entries.
    if (item.DataSize() == 0 && !continues) continue;
    if (!continues) stream = NewStream(compression);
    const std::string data = Contents(item);
    PackedData packed;
    // PackFile needs data, so an empty member of a solid stream keeps empty packed bytes. The
    // stream's state is untouched, and the next file continues from the last non-empty one.
    if (!data.empty()) packed.bytes = stream->PackFile(data);
    packed.unpackedSize = data.size();
    packed.crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    packed.method = 3;
    packed.unpVer = compression.method == Method::Rar20 ? 20 : 29;
    packed.dictionaryBits =
        compression.method == Method::Rar20 ? 4 : 6;  // 1 MiB, 4 MiB  // 1 MiB, 4 MiB
    packed.solid = continues;
    item.packed = std::move(packed);
  }
}

Method ParseMethod(const std::string& name) {
  if (name == "rar20") return Method::Rar20;
  if (name == "rar29") return Method::Rar29;
  if (name == "stored") return Method::Stored;
  throw WriteError("unknown method: " + name);
}

}  // namespace mkrar
