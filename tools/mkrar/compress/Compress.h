// mkrar's compressor: packs the contents of file items as RAR 2.0 LZ data or RAR 2.9 LZ or
// PPMd data, for RAR 4 archives that tests and the benchmark need compressed (not a general
// archiver: a greedy parse and one table per block, chosen for predictable output, not for
// ratio).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "PpmdStream.h"
#include "RarWriter.h"

namespace mkrar {

enum class Method { Stored, Rar20, Rar29 };

struct Compression {
  Method method = Method::Stored;
  unsigned audioChannels = 0;  // RAR 2.0: multimedia mode on this many channels (1–4); 0 off
  bool solid = false;          // one stream through all files, in order
};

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

// "rar20", "rar29" or "stored"; throws WriteError for anything else.
Method ParseMethod(const std::string& name);

}  // namespace mkrar
