/*
 * Walks an archive entry by entry with one of three libraries and returns the files in a common
 * form, so that tests can compare the results. An archive that cannot be opened gives an empty
 * list. The libunarr and libarchive versions stop after the first file that fails and keep it as
 * the last entry, while the libunrar version records the code and goes on until no further header
 * can be read. TempDir supplies a folder that lasts as long as the object.
 */
#include "ArchiveDecoders.h"

#include <archive.h>
#include <archive_entry.h>
#include <unarr.h>
#include <unistd.h>

#include <cstring>

#include "unrar.h"

namespace mkrar_test {

std::vector<DecodedFile> DecodeWithLibunarr(const std::string& path) {
  std::vector<DecodedFile> files;
  ar_stream* stream = ar_open_file(path.c_str());
  if (stream == nullptr) return files;
  if (ar_archive* archive = ar_open_rar_archive(stream)) {
    while (ar_parse_entry(archive)) {
      DecodedFile file;
      file.name = ar_entry_get_name(archive);
      file.data.resize(ar_entry_get_size(archive));
      // An empty file has nothing to unpack and counts as good without a call.
      file.ok =
          file.data.empty() || ar_entry_uncompress(archive, file.data.data(), file.data.size());
      files.push_back(std::move(file));
      if (!files.back().ok) break;
    }
    // The archive reads from the stream, so it is closed first.
    ar_close_archive(archive);
  }
  ar_close(stream);
  return files;
}

namespace {

// The data callback has no context: one decode at a time collects here.
std::string collected;

// Data arrives in pieces, so each is appended. Returning 1 tells the library to go on; 0 would
// cancel the file.
int Collect(unsigned char* data, int size) {
  collected.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  return 1;
}

}  // namespace

std::vector<DecodedFile> DecodeWithLibarchive(const std::vector<std::string>& volumes) {
  std::vector<DecodedFile> files;
  archive* reader = archive_read_new();
  archive_read_support_format_rar5(reader);
  std::vector<const char*> names;
  for (const std::string& volume : volumes) names.push_back(volume.c_str());
  // The library takes a list ended by a null pointer. The names point into `volumes`, which
  // outlives the reader.
  names.push_back(nullptr);
  if (archive_read_open_filenames(reader, names.data(), 1 << 16) == ARCHIVE_OK) {
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      if (archive_entry_filetype(entry) != AE_IFREG) continue;
      DecodedFile file;
      file.name = archive_entry_pathname(entry);
      char buffer[1 << 16];
      la_ssize_t n = 0;
      while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0)
        file.data.append(buffer, static_cast<std::size_t>(n));
      // 0 is the end of the data and a negative value an error. A file of 100000 bytes gives
      // 65536, 34464 and then 0.
      file.ok = n == 0;
      if (!file.ok && archive_error_string(reader) != nullptr)
        file.error = archive_error_string(reader);
      files.push_back(std::move(file));
      if (!files.back().ok) break;
    }
  }
  archive_read_free(reader);
  return files;
}

std::vector<DecodedFile> DecodeWithLibunrar(const std::string& path, const std::string& password) {
  std::vector<DecodedFile> files;
  RAROpenArchiveData open{};
  open.ArcName = const_cast<char*>(path.c_str());
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) return files;
  RARSetProcessDataProc(handle, Collect);
  if (!password.empty()) RARSetPassword(handle, const_cast<char*>(password.c_str()));
  RARHeaderData header{};
  while (RARReadHeader(handle, &header) == ERAR_SUCCESS) {
    // The string was moved from in the previous round, so its content is unspecified until it is
    // cleared.
    collected.clear();
    DecodedFile file;
    // The name sits in a fixed array, and the bound keeps the read inside it.
    file.name.assign(header.FileName, strnlen(header.FileName, sizeof header.FileName));
    // RAR_TEST unpacks and checks the file without writing it to disk; the data still passes
    // through Collect.
    file.code = RARProcessFile(handle, RAR_TEST, nullptr, nullptr);
    file.ok = file.code == ERAR_SUCCESS;
    file.data = std::move(collected);
    files.push_back(std::move(file));
  }
  RARCloseArchive(handle);
  return files;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mkrar-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, so the pattern must be a writable string.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored; an exception leaving a destructor would end
  // the process.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace mkrar_test
