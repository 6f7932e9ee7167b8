/*
 * Turns the contents of file items into packed data that the archive writer can store as it is,
 * leaving the result with its size, CRC and dictionary fields in each item. Compress checks the
 * options first, then sends RAR 5 work to CompressRar5 and packs RAR 2.0 and 2.9 itself through
 * Stream, which joins an LZ coder and an optional PPMd coder. With the solid option one stream
 * object lives across the files, so they must be packed in archive order; otherwise each packed
 * file gets a new one. The parse functions turn option text into the settings used here.
 */
#include "Compress.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "Rar20Stream.h"
#include "Rar29Stream.h"
#include "Rar5Stream.h"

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
    // Taken before the move, since AddHistory belongs to Rar29Stream and can't be reached through
    // lz_'s base type. It stays null for RAR 2.0.
    rar29_ = rar29.get();
    lz_ = std::move(rar29);
    if (ppmd) ppmd_.emplace(ppmd->settings);
  }

  // With `ppmd` true, the stream must have been built for RAR 2.9 with PPMd settings; Compress
  // sees to both.
  std::string PackFile(std::string_view data, bool ppmd) {
    if (!ppmd) return lz_->PackFile(data);
    // The block switch must come before the PPMd bytes, because a decoder still reading LZ codes
    // needs it to find the next block's header.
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

// crc32_z takes a size_t length, so contents beyond 4 GiB need no splitting on 64-bit platforms.
std::uint32_t Crc(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

void CompressRar5(std::vector<Item>& items, const Compression& compression) {
  // Throws on a dictionary beyond the format before any item is changed.
  const DictionaryField field = Rar5Dictionary(compression.dictionary, compression.rar7);
  if (compression.filter.kind == compress::FilterKind::Delta &&
      (compression.filter.channels < 1 || compression.filter.channels > 32))
    throw WriteError("DELTA takes 1 to 32 channels");
  compress::Rar5Settings settings;
  // Matches are limited by the dictionary asked for, not by the possibly larger one declared. A
  // full 4 GiB is cut to UINT32_MAX to fit the 32-bit field.
  settings.maxDistance =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(compression.dictionary, UINT32_MAX));
  settings.version1 = compression.rar7;
  settings.blockSymbols = compression.blockSymbols;
  settings.filter = compression.filter;
  // Decoders take filtered ranges of at most 4 MiB and half the window.
  settings.filterLength =
      static_cast<std::size_t>(std::min<std::uint64_t>(4 << 20, field.bytes / 2));
  std::uint64_t total = 0;
  for (const Item& item : items)
    if (item.kind == Item::Kind::File) total += item.DataSize();
  std::uint64_t done = 0;
  std::unique_ptr<compress::Rar5Stream> stream;
  for (Item& item : items) {
    // An empty file stays stored: there is nothing for a stream to carry.
    if (item.kind != Item::Kind::File || item.DataSize() == 0) continue;
    const bool continues = compression.solid && stream != nullptr;
    if (!continues) {
      // A solid stream is made once, at the first file with contents, so its size covers all files
      // and the search depth is chosen for the whole run.
      const std::uint64_t size = compression.solid ? total - done : item.DataSize();
      // Small inputs search deeper: it gains them a percent and costs little time in all.
      settings.matchChain = size <= (4u << 20) ? 256 : 32;
      stream = std::make_unique<compress::Rar5Stream>(settings);
      stream->Reserve(size);
    }
    // Contents in memory are packed where they are; only a pattern item's are made first.
    const std::string made = item.data.empty() ? Contents(item) : std::string();
    const std::string_view data = item.data.empty() ? std::string_view(made) : item.data;
    // `done` grows only after a file is packed: with files of 3 and 5 MiB, 1 MiB into the second
    // reports 4 of 8 MiB.
    const std::function<void(std::uint64_t)> progress = [&](std::uint64_t inFile) {
      if (compression.progress) compression.progress(done + inFile, total);
    };
    compress::Rar5Packed packed = stream->PackFile(data, progress);
    done += data.size();
    PackedData result;
    result.bytes = std::move(packed.bytes);
    result.blockEnds = std::move(packed.blockEnds);
    result.unpackedSize = data.size();
    result.crc = Crc(data);
    result.method = 3;
    result.algorithmVersion = compression.rar7 ? 1 : 0;
    result.dictionaryBits = field.bits;
    result.dictionaryFraction = field.fraction;
    result.solid = continues;
    item.packed = std::move(result);
  }
}

}  // namespace

DictionaryField Rar5Dictionary(std::uint64_t bytes, bool version1) {
  constexpr std::uint64_t kUnit = 128 << 10;
  const unsigned maxBits = version1 ? 23 : 15;
  for (unsigned bits = 0; bits <= maxBits; ++bits) {
    const std::uint64_t base = kUnit << bits;
    // Zero or anything up to 128 KiB gets the first size. Without version 1, 5 MiB goes up to 8
    // MiB, bits 6.
    if (base >= bytes) return {bits, 0, base};
    // Version 1 adds thirty-seconds of the power of two below.
    if (version1 && base * 2 > bytes) {
      // Rounds up, so the field never declares less than asked. For 5 MiB, base is 4 MiB and a
      // step 128 KiB, which gives fraction 8 and exactly 5 MiB.
      const auto fraction = static_cast<unsigned>((bytes - base + base / 32 - 1) / (base / 32));
      // One byte under 8 MiB rounds to 32 steps, which is the next power of two, so the next pass
      // returns it with fraction 0.
      if (fraction < 32) return {bits, fraction, base + base / 32 * fraction};
    }
  }
  throw WriteError("a dictionary of " + std::to_string(bytes) + " bytes is beyond the format");
}

compress::Filter ParseFilter(const std::string& name) {
  using compress::FilterKind;
  if (name == "e8") return {FilterKind::E8, 0};
  if (name == "e8e9") return {FilterKind::E8E9, 0};
  if (name == "arm") return {FilterKind::Arm, 0};
  if (name.starts_with("delta:")) {
    const std::string count = name.substr(6);
    const unsigned long channels = std::strtoul(count.c_str(), nullptr, 10);
    // The digit check turns away signs and spaces that strtoul would accept; a number too large
    // for it comes back as its maximum and fails the range.
    if (!count.empty() && count.find_first_not_of("0123456789") == std::string::npos &&
        channels >= 1 && channels <= 32)
      return {FilterKind::Delta, static_cast<unsigned>(channels)};
  }
  throw WriteError("unknown filter: " + name + " (e8, e8e9, arm or delta:1 to delta:32)");
}

void Compress(std::vector<Item>& items, const Compression& compression,
              const std::optional<PpmdUse>& ppmd) {
  if (ppmd && compression.method != Method::Rar29) throw WriteError("PPMd takes RAR 2.9");
  if (compression.method == Method::Stored) return;
  if (compression.method == Method::Rar5) {
    if (compression.audioChannels > 0) throw WriteError("multimedia mode is RAR 2.0's");
    return CompressRar5(items, compression);
  }
  if (compression.filter.kind != compress::FilterKind::None || compression.rar7)
    throw WriteError("filters and RAR 7 data are RAR 5's");
  if (compression.audioChannels > 4 ||
      (compression.audioChannels > 0 && compression.method != Method::Rar20))
    throw WriteError("multimedia mode takes RAR 2.0 and 1 to 4 channels");
  std::unique_ptr<Stream> stream;
  std::size_t fileIndex = 0;
  for (Item& item : items) {
    if (item.kind != Item::Kind::File) continue;
    // Counts empty files too, before they can be skipped, so positions in ppmd->files match the
    // file items; folders and links take no position.
    const std::size_t index = fileIndex++;
    const bool packPpmd = ppmd && (index >= ppmd->files.size() || ppmd->files[index]);
    const bool continues = compression.solid && stream != nullptr;
    // An empty file has no stream of its own to start; within a solid one it is a member
    // with no packed data, since decoders keep the stream going across compressed entries.
    if (item.DataSize() == 0 && !continues) continue;
    if (!continues) stream = std::make_unique<Stream>(compression, ppmd);
    const std::string data = Contents(item);
    PackedData packed;
    // PackFile must not get empty data. An empty member of a solid stream leaves the coder
    // untouched, and the next file continues from the same state.
    if (!data.empty()) packed.bytes = stream->PackFile(data, packPpmd);
    packed.unpackedSize = data.size();
    packed.crc = Crc(data);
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
  if (name == "rar5") return Method::Rar5;
  if (name == "stored") return Method::Stored;
  throw WriteError("unknown method: " + name);
}

}  // namespace mkrar
