/*
 * Drives a whole archive through the library and gathers what its results and callbacks report,
 * beside folder and file helpers for the tests. The callbacks receive no context of their own, so
 * RunArchive first points a file-wide recorder at its local result and options, which makes them
 * usable only during that run. Headers and files are then taken in turn until a header read
 * returns non-zero.
 */
#include "TestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace unrar_test {

namespace {

struct Recorder {
  ArchiveRun* run = nullptr;
  const RunOptions* options = nullptr;
};
Recorder recorder;

int VolumeCallback(char* name, int mode) {
  recorder.run->volumes.push_back({name, mode});
  return recorder.options->volumeAnswer;
}

int DataCallback(unsigned char* block, int size) {
  ArchiveRun& run = *recorder.run;
  // Compared before the block is recorded: with 2, blocks 0 and 1 are kept and the third call
  // cancels unrecorded. The default of -1 matches no count.
  if (static_cast<int>(run.blocks.size()) == recorder.options->cancelAfterBlocks) return -1;
  run.blocks.push_back(static_cast<std::size_t>(size));
  run.data.append(reinterpret_cast<const char*>(block), static_cast<std::size_t>(size));
  return 1;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "unrar-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overloads keep file system failures from throwing out of the destructor.
  std::error_code error;
  // Folders extracted read-only must become writable again to be removed.
  for (auto it = fs::recursive_directory_iterator(path_, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    // is_directory follows links, so without the second test a link's target outside the tree
    // would have its permissions changed. Access is added before the increment that descends into
    // the folder.
    if (it->is_directory(error) && !it->is_symlink(error)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
  }
  fs::remove_all(path_, error);
}

std::optional<fs::path> FixturesDir() {
  const fs::path dir = fs::path(INSTALL_FIXTURES_DIR) / "rar";
  if (!fs::is_directory(dir)) return std::nullopt;
  return dir;
}

// The first match wins when names repeat; the pointer is valid only while `files` is unchanged.
const FileResult* ArchiveRun::Find(const std::string& name) const {
  for (const auto& file : files) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

ArchiveRun RunArchive(const fs::path& archive, const fs::path& destination,
                      const RunOptions& options, unsigned commentBufferSize) {
  ArchiveRun run;
  recorder = {&run, &options};
  std::string archiveName = archive.string();
  // The extra byte keeps the buffer non-empty even for a size of 0.
  std::vector<char> comment(commentBufferSize + 1, '\0');
  RAROpenArchiveData open{};
  open.ArcName = archiveName.data();
  open.OpenMode = RAR_OM_EXTRACT;
  open.CmtBuf = comment.data();
  open.CmtBufSize = commentBufferSize;
  RARHANDLE handle = RAROpenArchive(&open);
  // Stored before the early return, so a failed open still reports its reason, with no files
  // listed.
  run.openResult = static_cast<int>(open.OpenResult);
  if (handle == nullptr) return run;
  run.commentState = open.CmtState;
  run.comment.assign(comment.data(), open.CmtSize);
  if (options.volumeCallback) RARSetChangeVolProc(handle, VolumeCallback);
  if (options.dataCallback) RARSetProcessDataProc(handle, DataCallback);
  std::string dest = destination.string();
  RARHeaderData header{};
  while ((run.endCode = RARReadHeader(handle, &header)) == 0) {
    FileResult file;
    file.name.assign(header.FileName, strnlen(header.FileName, sizeof header.FileName));
    file.volume = header.ArcName;
    file.flags = header.Flags;
    std::string fileDest = dest;
    if (options.beforeFile) {
      const fs::path chosen = options.beforeFile(run.files.size());
      if (!chosen.empty()) fileDest = chosen.string();
    }
    // A failing code is recorded without ending the loop; the next header is still read.
    file.code = RARProcessFile(handle, options.operation,
                               fileDest.empty() ? nullptr : fileDest.data(), nullptr);
    run.files.push_back(file);
  }
  RARCloseArchive(handle);
  return run;
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

std::uint32_t Crc32(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::vector<std::string> ListTree(const fs::path& root) {
  std::vector<std::string> out;
  // Links to folders are listed but not entered, and the iteration order is unspecified, hence the
  // sort.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    out.push_back(it->path().lexically_relative(root).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace unrar_test
