/*
 * Drives libunrar from open to close and gathers what it reports into plain records, with helpers
 * for fixtures and temporary files. RunArchive clears the shared tally, opens the archive,
 * installs the callbacks, then alternates header reads and process calls until a header read
 * returns nonzero. The callbacks add to the tally, and a file's figures are copied out before the
 * next file clears them, so two runs must not overlap.
 */
#include "ArchiveRun.h"

#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "unrar.h"

namespace rar4_test {

namespace {

// The callbacks take no context: one run at a time keeps its tallies here.
struct Tally {
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  int volumeChanges = 0;
} tally;

int CountData(unsigned char* data, int size) {
  // zlib continues from the value passed in, so "ab" followed by "c" gives the CRC of "abc".
  tally.crc = static_cast<std::uint32_t>(crc32(tally.crc, data, static_cast<uInt>(size)));
  tally.size += static_cast<std::uint64_t>(size);
  // A 0 here would tell the library to cancel the operation.
  return 1;
}

int CountVolume(char*, int mode) {
  if (mode == RAR_VOL_NOTIFY) ++tally.volumeChanges;
  return 1;
}

}  // namespace

ArchiveRun RunArchive(const std::string& path, const std::function<bool(const std::string&)>& test,
                      unsigned commentBufferSize) {
  ArchiveRun run;
  tally = Tally{};
  // The extra byte, which the library is not told about, keeps the buffer non-empty even for a
  // size of 0.
  std::vector<char> comment(commentBufferSize + 1, '\0');
  RAROpenArchiveData open{};
  open.ArcName = const_cast<char*>(path.c_str());
  open.OpenMode = RAR_OM_EXTRACT;
  open.CmtBuf = comment.data();
  open.CmtBufSize = commentBufferSize;
  RARHANDLE handle = RAROpenArchive(&open);
  run.openResult = static_cast<int>(open.OpenResult);
  run.commentState = open.CmtState;
  // Bounded by the real buffer in case CmtSize is larger. This is done before the null check, so a
  // failed open keeps its comment too.
  run.comment.assign(comment.data(), std::min(open.CmtSize, commentBufferSize));
  if (handle == nullptr) return run;

  RARSetProcessDataProc(handle, CountData);
  RARSetChangeVolProc(handle, CountVolume);
  RARHeaderData header{};
  for (;;) {
    run.endResult = RARReadHeader(handle, &header);
    if (run.endResult != 0) break;
    TestedFile file;
    // A name that fills the field has no terminator, hence the bounded length.
    file.name.assign(header.FileName, strnlen(header.FileName, sizeof header.FileName));
    file.headerCrc = header.FileCRC;
    file.tested = test(file.name);
    // The volume count is left alone because it covers the whole run.
    tally.crc = 0;
    tally.size = 0;
    file.result = RARProcessFile(handle, file.tested ? RAR_TEST : RAR_SKIP, nullptr, nullptr);
    file.dataCrc = tally.crc;
    file.dataSize = tally.size;
    run.files.push_back(file);
  }
  run.volumeChanges = tally.volumeChanges;
  RARCloseArchive(handle);
  return run;
}

std::string Fixture(const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(INSTALL_FIXTURES_DIR) / "rar" / name;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

TemporaryFolder::TemporaryFolder()
    : path_((std::filesystem::temp_directory_path() / "rar4-test-XXXXXX").string()) {
  // mkdtemp replaces the X characters in place, so path_ then holds the real folder name.
  if (mkdtemp(path_.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot create a temporary folder",
                                            std::error_code(errno, std::generic_category()));
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // The overload with an error code does not throw on a failed removal, as a destructor must not.
  std::filesystem::remove_all(path_, ignored);
}

std::string TemporaryFolder::Write(const std::string& name,
                                   const std::vector<std::uint8_t>& bytes) const {
  const std::string path = path_ + "/" + name;
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // caller opens the path.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace rar4_test
