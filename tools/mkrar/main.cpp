// mkrar: writes a RAR archive of files and folders from disk.
//
//   mkrar [--rar5] [--old-naming] [--volume-size BYTES] [--comment TEXT] [--mtime SECONDS]
//         [--method stored|rar20|rar29|rar5] [--audio CHANNELS]
//         [--ppmd ORDER:MB [--ppmd-reset]] [--solid] [--dictionary BYTES]
//         [--filter e8|e8e9|arm|delta:CHANNELS] [--rar7]
//         [--password TEXT [--encrypt-headers]] [-C FOLDER] ARCHIVE PATH...
//
// --password encrypts every file's data with AES (UTF-8 text); --encrypt-headers encrypts
// the headers as well, so that not even the names can be read without it.
// PATHs are taken relative to FOLDER (default: the current one) and stored under those
// names; folders are added with everything in them, in name order. --mtime gives every entry
// the same time, so the output does not depend on when the files were checked out.
// --method compresses files: rar20 and rar29 in RAR 4 archives, rar5 in a RAR 5 archive
// (--rar5 is implied); --solid makes the archive solid, one compressed stream through all
// files. --audio uses RAR 2.0's multimedia mode. --ppmd packs rar29 files with PPMd instead of
// LZ, with a model of that order (2 to 16, or 19 to 64 in steps of 3) and memory (1 to 256
// MiB); in a solid archive each file goes on with the model of the files before, or with
// --ppmd-reset starts a new one.
// RAR 5 only: --dictionary sets how far back matches reach (128 KiB to 4 GiB, default
// 4 MiB; the header declares the next power of two, or with --rar7 the next size its
// fraction bits can say, up to 1 TiB); --filter runs every file through one filter: e8 or
// e8e9 for x86 code (CALL, and JMP too), arm for ARM code, delta:N for sampled data of N
// interleaved byte channels (1–32, e.g. delta:4 for 16-bit stereo); --rar7 writes algorithm
// version 1, which only RAR 7.0 and later readers take.
// Inputs over 16 MiB print their progress on standard error.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Compress.h"
#include "RarWriter.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: mkrar [--rar5] [--old-naming] [--volume-size BYTES] [--comment TEXT]\n"
               "             [--mtime SECONDS] [--method stored|rar20|rar29|rar5]\n"
               "             [--audio CHANNELS] [--ppmd ORDER:MB [--ppmd-reset]] [--solid]\n"
               "             [--dictionary BYTES] [--filter e8|e8e9|arm|delta:CHANNELS] [--rar7]\n"
               "             [--password TEXT [--encrypt-headers]]\n"
               "             [-C FOLDER] ARCHIVE PATH...\n";
  return 2;
}

void Add(const fs::path& root, const fs::path& relative, std::optional<std::int64_t> mtime,
         std::vector<mkrar::Item>& items) {
  const fs::path full = root / relative;
  struct stat st {};
  if (::lstat(full.c_str(), &st) != 0) throw mkrar::WriteError("cannot read " + full.string());
  mkrar::Item item;
  item.name = relative.generic_string();
  item.mode = st.st_mode & 0777;
  item.mtime = mtime.value_or(st.st_mtime);
  if (S_ISDIR(st.st_mode)) {
    item.kind = mkrar::Item::Kind::Directory;
    items.push_back(item);
    std::vector<fs::path> children;
    for (const auto& child : fs::directory_iterator(full))
      children.push_back(child.path().filename());
    std::sort(children.begin(), children.end());
    for (const auto& child : children) Add(root, relative / child, mtime, items);
    return;
  }
  if (S_ISLNK(st.st_mode)) {
    item.kind = mkrar::Item::Kind::Symlink;
    item.linkTarget = fs::read_symlink(full).string();
    items.push_back(item);
    return;
  }
  std::ifstream in(full, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  if (!in) throw mkrar::WriteError("cannot read " + full.string());
  item.data = data.str();
  items.push_back(item);
}

// A progress line on standard error for inputs over 16 MiB, redrawn at each whole percent.
std::function<void(std::uint64_t, std::uint64_t)> Progress() {
  return [shown = -1](std::uint64_t done, std::uint64_t total) mutable {
    if (total < (16u << 20)) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shown) return;
    shown = percent;
    std::cerr << "\rmkrar: compressing, " << percent << " % of " << (total >> 20) << " MiB"
              << (percent == 100 ? "\n" : "") << std::flush;
  };
}

}  // namespace

int main(int argc, char** argv) {
  mkrar::Options options;
  mkrar::Compression compression;
  std::optional<mkrar::PpmdUse> ppmd;
  std::string method = "stored";
  std::string filter;
  fs::path root = ".";
  std::optional<std::int64_t> mtime;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    const std::string& flag = args[i];
    const bool hasValue = i + 1 < args.size();
    if (flag == "--rar5") {
      options.format = mkrar::Format::Rar5;
    } else if (flag == "--old-naming") {
      options.naming = mkrar::Naming::Old;
    } else if (flag == "--volume-size" && hasValue) {
      options.volumeSize = std::strtoull(args[++i].c_str(), nullptr, 10);
    } else if (flag == "--comment" && hasValue) {
      options.comment = args[++i];
    } else if (flag == "--mtime" && hasValue) {
      mtime = std::strtoll(args[++i].c_str(), nullptr, 10);
    } else if (flag == "--method" && hasValue) {
      method = args[++i];
    } else if (flag == "--audio" && hasValue) {
      compression.audioChannels =
          static_cast<unsigned>(std::strtoul(args[++i].c_str(), nullptr, 10));
    } else if (flag == "--dictionary" && hasValue) {
      compression.dictionary = std::strtoull(args[++i].c_str(), nullptr, 10);
    } else if (flag == "--filter" && hasValue) {
      filter = args[++i];
    } else if (flag == "--rar7") {
      compression.rar7 = true;
    } else if (flag == "--ppmd" && hasValue) {
      char* rest = nullptr;
      mkrar::compress::PpmdSettings& settings = ppmd.emplace().settings;
      settings.order = static_cast<unsigned>(std::strtoul(args[++i].c_str(), &rest, 10));
      if (*rest != ':') return Usage();
      settings.memoryMb = static_cast<unsigned>(std::strtoul(rest + 1, &rest, 10));
      if (*rest != '\0') return Usage();
    } else if (flag == "--ppmd-reset") {
      if (!ppmd) return Usage();
      ppmd->settings.newModelPerFile = true;
    } else if (flag == "--solid") {
      options.solidFlag = compression.solid = true;
    } else if (flag == "--password" && hasValue) {
      options.password = args[++i];
    } else if (flag == "--encrypt-headers") {
      options.encryptHeaders = true;
    } else if (flag == "-C" && hasValue) {
      root = args[++i];
    } else {
      return Usage();
    }
  }
  if (args.size() - i < 2 || (options.encryptHeaders && options.password.empty())) return Usage();
  try {
    compression.method = mkrar::ParseMethod(method);
    if (!filter.empty()) compression.filter = mkrar::ParseFilter(filter);
    if (compression.method == mkrar::Method::Rar5) {
      options.format = mkrar::Format::Rar5;
      const std::uint64_t largest = std::uint64_t{1} << (compression.rar7 ? 40 : 32);
      if (compression.dictionary < (128u << 10) || compression.dictionary > largest)
        throw mkrar::WriteError("--dictionary takes 128 KiB to 4 GiB (1 TiB with --rar7)");
    } else if (compression.method != mkrar::Method::Stored &&
               options.format != mkrar::Format::Rar4) {
      throw mkrar::WriteError("RAR 2.0 and 2.9 compression needs a RAR 4 archive");
    }
    compression.progress = Progress();
    std::vector<mkrar::Item> items;
    for (std::size_t k = i + 1; k < args.size(); ++k) Add(root, args[k], mtime, items);
    mkrar::Compress(items, compression, ppmd);
    for (const auto& volume : mkrar::WriteArchive(args[i], items, options)) {
      std::cout << volume << '\n';
    }
  } catch (const std::exception& error) {
    std::cerr << "mkrar: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
