// mkrar's compressor: packs the contents of file items as RAR 2.0 LZ data or RAR 2.9 LZ or
// PPMd data, for RAR 4 archives that tests and the benchmark need compressed (a greedy parse
// and one table per block, chosen for predictable output, not for ratio), or as RAR 5 data
// for RAR 5 archives (a lazy parse over the whole dictionary, for releases and large
// benchmark inputs).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PpmdStream.h"
#include "Rar5Filters.h"
#include "RarWriter.h"

namespace mkrar {

enum class Method { Stored, Rar20, Rar29, Rar5 };

struct Compression {
  Method method = Method::Stored;
  unsigned audioChannels = 0;  // RAR 2.0: multimedia mode on this many channels (1–4); 0 off
  bool solid = false;          // one stream through all files, in order
  // RAR 5: matches reach this far back; the header declares the smallest dictionary that
  // holds it.
  std::uint64_t dictionary = 4 << 20;
  bool rar7 = false;                   // RAR 5: algorithm version 1, as RAR 7.0 writes it
  compress::Filter filter{};           // RAR 5: over every file's data
  std::size_t blockSymbols = 1 << 17;  // RAR 5: symbols per block (each has its own tables)
  // Hears the bytes packed so far of those in all, now and then.
  std::function<void(std::uint64_t done, std::uint64_t total)> progress{};
};

// RAR 5's dictionary field: 128 KiB << bits, plus fraction / 32 of that (version 1 only).
struct DictionaryField {
  unsigned bits = 0;
  unsigned fraction = 0;
  std::uint64_t bytes = 0;  // the size declared
};
// The smallest field that declares at least `bytes` (128 KiB at least; up to 4 GiB, or with
// `version1` up to 1 TiB). Throws WriteError beyond.
DictionaryField Rar5Dictionary(std::uint64_t bytes, bool version1);

// "e8", "e8e9", "arm" or "delta:CHANNELS" (1–32); throws WriteError for anything else.
compress::Filter ParseFilter(const std::string& name);

// RAR 2.9 PPMd blocks in place of LZ ones: the model's settings, and per file item in order
// whether that file takes PPMd (true) or LZ (false); files past the end of the list take PPMd.
struct PpmdUse {
  compress::PpmdSettings settings;
  std::vector<bool> files;
};

// Gives file items packed contents (Item::packed); empty files stay stored unless they come
// within a solid stream.
// The output depends on nothing but the contents and `compression`. Throws WriteError on
// options that do not fit together.
void Compress(std::vector<Item>& items, const Compression& compression,
              const std::optional<PpmdUse>& ppmd = std::nullopt);

// "rar20", "rar29", "rar5" or "stored"; throws WriteError for anything else.
Method ParseMethod(const std::string& name);

}  // namespace mkrar
