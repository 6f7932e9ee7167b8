#include "Compress.h"

#include <zlib.h>

#include <memory>

#include "Rar20Stream.h"
#include "Rar29Stream.h"

namespace mkrar {

namespace {

// One compressed stream: RAR 2.0, or RAR 2.9 with each file in LZ or PPMd blocks. The LZ
// coder sees every file, so that its matches may reach into what PPMd packed.
class Stream {
 public:
  Stream(const Compression& compression, const std::optional<PpmdUse>& ppmd) {
    if (compression.method == Method::Rar20) {
      lz_ = std::make_unique<compress::Rar20Stream>(compression.audioChannels);
      return;
    }
    auto rar29 = std::make_unique<compress::Rar29Stream>();
    rar29_ = rar29.get();
    lz_ = std::move(rar29);
    if (ppmd) ppmd_.emplace(ppmd->settings);
  }

  std::string PackFile(std::string_view data, bool ppmd) {
    if (!ppmd) return lz_->PackFile(data);
    std::string bytes = lz_->HandOver();
    bytes += ppmd_->PackFile(data);
    rar29_->AddHistory(data);
    return bytes;
  }

 private:
  std::unique_ptr<compress::BlockStream> lz_;
  compress::Rar29Stream* rar29_ = nullptr;
  std::optional<compress::PpmdStream> ppmd_;
};

std::string Contents(const Item& item) {
  std::string data(item.DataSize(), '\0');
  item.ReadData(0, reinterpret_cast<std::uint8_t*>(data.data()), data.size());
  return data;
}

}  // namespace

void Compress(std::vector<Item>& items, const Compression& compression,
              const std::optional<PpmdUse>& ppmd) {
  if (ppmd && compression.method != Method::Rar29) throw WriteError("PPMd takes RAR 2.9");
  if (compression.method == Method::Stored) return;
  if (compression.audioChannels > 4 ||
      (compression.audioChannels > 0 && compression.method != Method::Rar20))
    throw WriteError("multimedia mode takes RAR 2.0 and 1 to 4 channels");
  std::unique_ptr<Stream> stream;
  std::size_t fileIndex = 0;
  for (Item& item : items) {
    if (item.kind != Item::Kind::File) continue;
    const std::size_t index = fileIndex++;
    const bool packPpmd = ppmd && (index >= ppmd->files.size() || ppmd->files[index]);
    const bool continues = compression.solid && stream != nullptr;
    // An empty file has no stream of its own to start; within a solid one it is a member
    // with no packed data, since decoders keep the stream going across compressed entries.
    if (item.DataSize() == 0 && !continues) continue;
    if (!continues) stream = std::make_unique<Stream>(compression, ppmd);
    const std::string data = Contents(item);
    PackedData packed;
    if (!data.empty()) packed.bytes = stream->PackFile(data, packPpmd);
    packed.unpackedSize = data.size();
    packed.crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    packed.method = 3;
    packed.unpVer = compression.method == Method::Rar20 ? 20 : 29;
    packed.dictionaryBits = compression.method == Method::Rar20 ? 4 : 6;  // 1 MiB, 4 MiB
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
