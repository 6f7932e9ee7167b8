/*
 * Keeps the described archives, the log and the observations in function-local statics, and gives
 * each successful lookup in an open its own heap-allocated cursor over one archive. Reading
 * headers moves the cursor on and makes a file current; processing acts on that file and, when
 * extracting, runs the callbacks. The cursor points into the stored archive, so it must not be
 * read from or processed after Reset, or after SetArchive replaces that archive.
 */
#include "UnrarDouble.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace unrar_double {

namespace {

struct Handle {
  const Archive* archive;
  std::size_t next_file = 0;
  std::size_t next_read_code = 0;
  std::size_t next_process_code = 0;  // of the current file
  // Null before the first header, after the end and once a file is finished; RARProcessFile then
  // refuses.
  const File* current = nullptr;
  RARChangeVolProc change_volume = nullptr;
  RARProcessDataProc process_data = nullptr;
};

// Map entries stay in place when others are added, so open handles keep pointing at their archive.
std::map<std::string, Archive>& Archives() {
  static std::map<std::string, Archive> archives;
  return archives;
}

std::vector<std::string>& MutableLog() {
  static std::vector<std::string> log;
  return log;
}

Observed& MutableSeen() {
  static Observed seen;
  return seen;
}

// Zeroing the field first clears what an earlier, longer name left behind.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N, text.size()));
}

std::string PathText(const char* path) { return path == nullptr ? "(null)" : path; }

// The callbacks' answers are only logged: a refusal stops neither the remaining announcements nor
// the extraction.
void AnnounceTransfers(Handle& handle, const File& file) {
  for (const auto& [volume, mode] : file.volume_changes) {
    if (handle.change_volume == nullptr) continue;
    // The callback takes a writable name, so it gets a copy and the script stays unchanged.
    std::string name = volume;
    const int answer = handle.change_volume(name.data(), mode);
    Record("volume " + volume + " mode " + std::to_string(mode) + " -> " + std::to_string(answer));
  }
  for (int size : file.blocks) {
    if (handle.process_data == nullptr) continue;
    // Only the allocation is clamped; the callback still hears the scripted size. A size of 5000
    // comes with 4096 bytes, a negative one with none.
    std::vector<unsigned char> block(std::clamp(size, 0, 4096), 0x5A);
    const int answer = handle.process_data(block.data(), size);
    Record("data " + std::to_string(size) + " -> " + std::to_string(answer));
  }
}

}  // namespace

void Reset() {
  Archives().clear();
  MutableLog().clear();
  MutableSeen() = {};
}

void SetArchive(const std::string& name, Archive archive) { Archives()[name] = std::move(archive); }

void Record(std::string entry) { MutableLog().push_back(std::move(entry)); }

const std::vector<std::string>& Log() { return MutableLog(); }

const Observed& Seen() { return MutableSeen(); }

}  // namespace unrar_double

using namespace unrar_double;

extern "C" {

RARHANDLE RAROpenArchive(struct RAROpenArchiveData* data) {
  Record("open " + PathText(data->ArcName));
  Observed& seen = MutableSeen();
  seen.open_modes.push_back(data->OpenMode);
  seen.open_comment_buffers.push_back(data->CmtBuf);
  seen.open_comment_sizes.push_back(data->CmtBufSize);

  const auto found = Archives().find(PathText(data->ArcName));
  if (found == Archives().end()) {
    data->OpenResult = ERAR_EOPEN;
    return nullptr;
  }
  const Archive& archive = found->second;
  data->OpenResult = archive.open_result;
  // The comment is cut to the caller's buffer and gets no terminator: 10 bytes into a buffer of 4
  // give a CmtSize of 4.
  const std::size_t written = std::min<std::size_t>(archive.comment.size(), data->CmtBufSize);
  std::memcpy(data->CmtBuf, archive.comment.data(), written);
  data->CmtSize = static_cast<unsigned>(written);
  data->CmtState = archive.comment_state;
  // OpenResult already carries the failure, so a handle may accompany it and still has to be
  // closed.
  if (archive.open_result != ERAR_SUCCESS && !archive.handle_on_failure) return nullptr;
  return new Handle{&archive};
}

int RARCloseArchive(RARHANDLE archive) {
  Record("close");
  delete static_cast<Handle*>(archive);
  return 0;
}

int RARReadHeader(RARHANDLE archive, struct RARHeaderData* header) {
  Handle& handle = *static_cast<Handle*>(archive);
  Observed& seen = MutableSeen();
  seen.header_records.push_back(header);
  seen.header_comment_buffers.push_back(header->CmtBuf);
  seen.header_comment_sizes.push_back(header->CmtBufSize);

  // These codes leave the header and the file position alone: with two of them, the third call
  // reads the first file.
  if (handle.next_read_code < handle.archive->first_read_codes.size()) {
    const int code = handle.archive->first_read_codes[handle.next_read_code++];
    Record("read fails " + std::to_string(code));
    return code;
  }
  // The position stays at the end, so further reads repeat the end code.
  if (handle.next_file == handle.archive->files.size()) {
    handle.current = nullptr;
    Record("read end " + std::to_string(handle.archive->end_code));
    return handle.archive->end_code;
  }
  const File& file = handle.archive->files[handle.next_file++];
  handle.current = &file;
  // Each file plays its own first_codes from the start.
  handle.next_process_code = 0;
  CopyField(header->ArcName, file.volume);
  CopyField(header->FileName, file.name);
  header->Flags = file.flags;
  Record("read " + file.name);
  return ERAR_SUCCESS;
}

int RARProcessFile(RARHANDLE archive, int operation, char* dest_path, char* dest_name) {
  Handle& handle = *static_cast<Handle*>(archive);
  if (handle.current == nullptr) {
    Record("process without a header");
    return ERAR_BAD_ARCHIVE;
  }
  const File& file = *handle.current;
  const char* verb = operation == RAR_SKIP      ? "skip "
                     : operation == RAR_EXTRACT ? "extract "
                                                : "test ";
  Record(verb + file.name + " to " + PathText(dest_path) +
         (dest_name != nullptr ? " as " + std::string(dest_name) : ""));
  if (handle.next_process_code < file.first_codes.size()) {
    const int code = file.first_codes[handle.next_process_code++];
    // A password code lets the caller process the same file again; after other codes it must read
    // the next header first.
    if (code != ERAR_MISSING_PASSWORD && code != ERAR_BAD_PASSWORD) handle.current = nullptr;
    return code;
  }
  // Transfers are announced even if process_code then reports a failure.
  if (operation == RAR_EXTRACT) AnnounceTransfers(handle, file);
  handle.current = nullptr;
  return file.process_code;
}

void RARSetChangeVolProc(RARHANDLE archive, RARChangeVolProc callback) {
  Record("set volume callback");
  static_cast<Handle*>(archive)->change_volume = callback;
}

void RARSetProcessDataProc(RARHANDLE archive, RARProcessDataProc callback) {
  Record("set data callback");
  static_cast<Handle*>(archive)->process_data = callback;
}

#ifndef UNRAR_DOUBLE_WITHOUT_SET_PASSWORD
void RARSetPassword(RARHANDLE, char* password) { Record("password " + PathText(password)); }
#endif

}  // extern "C"
