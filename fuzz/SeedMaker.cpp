// Writes the starting inputs of the fuzz targets into a folder per target:
//   seedmaker OUT [ARCHIVE...]
// - unrar_library: archives written here by mkrar (both formats, folders, links, comments,
//   volumes) and each archive given, its volumes joined as one input; the same for
//   unrar_library_sealed, and encrypted ones for unrar_library_password;
// - decoder_<name>: the packed streams of the given archives' compressed files, in the
//   decoder targets' frame, one input per solid run.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "RarWriter.h"
#include "VolumeInput.h"
#include "archive/VolumeSet.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string JoinVolumes(const std::vector<std::string>& paths) {
  std::string joined;
  for (const auto& path : paths) {
    if (!joined.empty()) joined += fuzz::kVolumeSeparator;
    joined += ReadFile(path);
  }
  return joined;
}

void WriteMkrarSeeds(const fs::path& out) {
  using Kind = mkrar::Item::Kind;
  const std::vector<mkrar::Item> items = {
      {.kind = Kind::Directory, .name = "d"},
      {.name = "d/file.txt", .data = "some text\n"},
      {.name = "top.bin", .size = 3000},
      {.kind = Kind::Symlink, .name = "d/up", .linkTarget = ".."},
      {.kind = Kind::Symlink, .name = "link", .linkTarget = "d/file.txt"},
      {.kind = Kind::HardLink, .name = "hard", .linkTarget = "d/file.txt"},
  };
  const fs::path work = out / "mkrar-work";
  int n = 0;
  for (const auto format : {mkrar::Format::Rar5, mkrar::Format::Rar4}) {
    for (const std::uint64_t volumeSize : {0, 1200}) {
      // RAR 4 has no hard links: the last item.
      const std::vector<mkrar::Item> written(items.begin(),
                                             items.end() - (format == mkrar::Format::Rar4 ? 1 : 0));
      mkrar::Options options{.format = format, .volumeSize = volumeSize, .comment = "a comment"};
      options.blake2sp = format == mkrar::Format::Rar5 && volumeSize == 0;
      fs::remove_all(work);
      fs::create_directories(work);
      const auto volumes =
          mkrar::WriteArchive((work / "seed.part1.rar").string(), written, options);
      WriteFile(out / "unrar_library" / ("mkrar-" + std::to_string(n)), JoinVolumes(volumes));
      // The sealed target encrypts the plain headers itself.
      WriteFile(out / "unrar_library_sealed" / ("mkrar-" + std::to_string(n++)),
                JoinVolumes(volumes));
      // The same encrypted with the password target's password, files only and headers too,
      // at RAR 5's least key derivation count, so that a run stays short.
      for (const bool headers : {false, true}) {
        options.password = "password";
        options.encryptHeaders = headers;
        options.kdfCount = 1;
        options.comment = headers ? "" : options.comment;
        fs::remove_all(work);
        fs::create_directories(work);
        const auto sealed =
            mkrar::WriteArchive((work / "seed.part1.rar").string(), written, options);
        WriteFile(out / "unrar_library_password" / ("mkrar-" + std::to_string(n++)),
                  JoinVolumes(sealed));
      }
    }
  }
  fs::remove_all(work);
}

std::string DecoderOf(const unrar::Entry& entry) {
  if (entry.unpVer == 29 || entry.unpVer == 36) return "rar29";
  if (entry.unpVer == 20 || entry.unpVer == 26) return "rar20";
  if (entry.unpVer == 15) return "rar15";
  if (entry.format == unrar::ArchiveFormat::Rar5) return "rar5";
  return {};
}

void Append24(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 3; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One input per run of solid files (at most the frame's file count), of entries whose packed
// data fits a small input.
void WriteDecoderSeeds(const fs::path& out, const fs::path& archive) {
  unrar::VolumeSet volumes;
  if (volumes.Open(archive.string()) != 0) return;
  std::map<std::string, int> counts;
  std::string current, decoder;
  int files = 0;
  const auto flush = [&] {
    if (files == 0) return;
    const std::string name = archive.stem().string() + "-" + std::to_string(counts[decoder]++);
    WriteFile(out / ("decoder_" + decoder) / name, current);
    files = 0;
  };
  while (volumes.NextEntry() == 0) {
    const unrar::Entry& entry = volumes.entry();
    const std::string kind = DecoderOf(entry);
    if (entry.IsStored() || entry.encrypted || kind.empty() || entry.packSize > 64 * 1024 ||
        entry.unpSize >= (1u << 24)) {
      continue;
    }
    std::string packed(entry.packSize, '\0');
    const auto n = volumes.ReadData(reinterpret_cast<std::uint8_t*>(packed.data()), packed.size());
    if (n < 0) break;
    packed.resize(static_cast<std::size_t>(n));
    if (!entry.solid || kind != decoder || files == 4) flush();
    if (files == 0) {
      decoder = kind;
      int bits = 0;
      while ((std::uint64_t{64 * 1024} << bits) < entry.dictionarySize && bits < 6) ++bits;
      current.assign(1, static_cast<char>(bits));
    }
    current +=
        static_cast<char>((entry.solid && files > 0 ? 1 : 0) | (entry.wideDistances ? 4 : 0));
    Append24(current, entry.unpSize);
    Append24(current, packed.size());
    current += packed;
    ++files;
  }
  flush();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: seedmaker OUT [ARCHIVE...]\n";
    return 2;
  }
  const fs::path out = argv[1];
  WriteMkrarSeeds(out);
  // Volumes of one set share one input; later volumes are not inputs of their own.
  for (int i = 2; i < argc; ++i) {
    const fs::path archive = argv[i];
    const std::string name = archive.filename().string();
    if (name.find(".part") != std::string::npos && name.find(".part1.rar") == std::string::npos &&
        name.find(".part01.rar") == std::string::npos) {
      continue;
    }
    if (archive.extension() != ".rar") continue;
    std::vector<std::string> set = {archive.string()};
    const bool newNaming = name.find(".part") != std::string::npos;
    for (std::string next = archive.string();;) {
      next = mkrar::NextVolumeName(next, newNaming ? mkrar::Naming::New : mkrar::Naming::Old);
      if (!fs::exists(next)) break;
      set.push_back(next);
    }
    WriteFile(out / "unrar_library" / archive.stem(), JoinVolumes(set));
    WriteFile(out / "unrar_library_password" / archive.stem(), JoinVolumes(set));
    WriteFile(out / "unrar_library_sealed" / archive.stem(), JoinVolumes(set));
    WriteDecoderSeeds(out, archive);
  }
  return 0;
}
