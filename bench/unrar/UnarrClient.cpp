// unarr_client ARCHIVE FOLDER: extracts every file of ARCHIVE (one volume) into FOLDER
// through libunarr, which reads and checks the data but writes nothing itself: each entry's
// data is written here as it comes, with the folders on the way. Exit code 0 on success.
#include <unarr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: unarr_client ARCHIVE FOLDER\n");
    return 2;
  }
  ar_stream* stream = ar_open_file(argv[1]);
  ar_archive* rar = stream != nullptr ? ar_open_rar_archive(stream) : nullptr;
  if (rar == nullptr) return 1;
  constexpr std::size_t kBlock = 1 << 20;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kBlock);
  int failures = 0;
  while (ar_parse_entry(rar)) {
    const fs::path path = fs::path(argv[2]) / ar_entry_get_name(rar);
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr) {
      ++failures;
      continue;
    }
    for (std::size_t left = ar_entry_get_size(rar); left > 0;) {
      const std::size_t n = std::min(left, kBlock);
      if (!ar_entry_uncompress(rar, buffer.get(), n) || std::fwrite(buffer.get(), 1, n, out) != n) {
        ++failures;
        break;
      }
      left -= n;
    }
    if (std::fclose(out) != 0) ++failures;
  }
  const bool whole = ar_at_eof(rar);
  ar_close_archive(rar);
  ar_close(stream);
  return failures == 0 && whole ? 0 : 1;
}
