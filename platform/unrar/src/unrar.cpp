// The seven exported functions: argument checks, the records, and the handle that ties the
// volume set to the extractor. Nothing throws across this boundary.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#pragma GCC visibility push(default)
#include "unrar.h"
#pragma GCC visibility pop

#include "archive/TextEncoding.h"
#include "archive/VolumeSet.h"
#include "extract/Extractor.h"

namespace {

using unrar::ArchiveFormat;
using unrar::Entry;

// Members are built in declaration order and destroyed in reverse, so volumes must stay above
// extractor, which is constructed from it.
struct ArchiveHandle {
  unrar::VolumeSet volumes;
  unrar::Extractor extractor{volumes};
  std::string localName;
  // True from a successful RARReadHeader until the entry is processed or skipped; a password
  // failure in RARProcessFile sets it again.
  bool headerWaiting = false;
};

// The cast checks nothing and keeps null as null, so each caller tests the result before using it.
ArchiveHandle* HandleOf(RARHANDLE handle) { return static_cast<ArchiveHandle*>(handle); }

// Copies `text` into a fixed field; NUL-terminated when it is shorter than the field.
template <std::size_t N>
void CopyField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N));
}

// The volume name field always ends in a NUL, as callers print it.
template <std::size_t N>
void CopyTerminated(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// Leaves CmtState 0 for no comment or no buffer, 1 for a whole comment, ERAR_SMALL_BUF for a cut
// one, and otherwise the state found on reading. With a 10-byte buffer and 12 bytes of text, room
// is 9: nine bytes are copied, the NUL goes to index 9 and CmtSize is 9.
void FillComment(const unrar::ArchiveComment& comment, RAROpenArchiveData& data) {
  data.CmtSize = 0;
  data.CmtState = 0;
  // A zero CmtBufSize has to leave here, as the subtraction below would wrap round to a huge room.
  if (!comment.present || data.CmtBuf == nullptr || data.CmtBufSize == 0) return;
  if (comment.state != 1) {
    data.CmtState = static_cast<unsigned>(comment.state);
    return;
  }
  const std::size_t room = data.CmtBufSize - 1;  // one byte for the terminating NUL
  const std::size_t size = std::min(comment.text.size(), room);
  std::memcpy(data.CmtBuf, comment.text.data(), size);
  data.CmtBuf[size] = '\0';
  data.CmtSize = static_cast<unsigned>(size);
  data.CmtState = comment.cut || comment.text.size() > room ? ERAR_SMALL_BUF : 1;
}

// A Rar4 entry passes on the low byte of its stored flags; for other formats the bits are rebuilt
// one by one from the entry's fields.
unsigned HeaderFlags(const Entry& entry) {
  if (entry.format == ArchiveFormat::Rar4) return entry.rar4Flags & 0x00FF;
  return (entry.splitBefore ? RHDF_SPLITBEFORE : 0) | (entry.splitAfter ? RHDF_SPLITAFTER : 0) |
         (entry.encrypted ? RHDF_ENCRYPTED : 0) | (entry.solid ? RHDF_SOLID : 0) |
         (entry.isDirectory ? RHDF_DIRECTORY : 0);
}

void FillHeader(const ArchiveHandle& handle, RARHeaderData& data) {
  const Entry& entry = handle.volumes.entry();
  CopyTerminated(data.ArcName, handle.volumes.entryVolume());
  CopyField(data.FileName, handle.localName);
  data.Flags = HeaderFlags(entry);
  // Both size fields are unsigned, so a size of 4 GiB or more keeps only its low 32 bits: 5 GiB is
  // reported as 1 GiB.
  data.PackSize = static_cast<unsigned>(entry.packSize);
  data.UnpSize = static_cast<unsigned>(entry.unpSize);
  data.HostOS = entry.hostOs;
  data.FileCRC = entry.crc.value_or(0);
  data.FileTime = entry.dosTime;
  data.UnpVer = entry.unpVer;
  // Methods 0 to 5 are moved up to 0x30 to 0x35, so 3 becomes 0x33; a larger value goes out
  // unchanged.
  data.Method = entry.method <= 5 ? 0x30u + entry.method : entry.method;
  data.FileAttr = entry.attributes;
  data.CmtSize = 0;  // file comments are not read
  data.CmtState = 0;
}

}  // namespace

extern "C" {

RARHANDLE RAROpenArchive(RAROpenArchiveData* data) {
  if (data == nullptr) return nullptr;
  data->CmtSize = 0;
  data->CmtState = 0;
  if (data->ArcName == nullptr || data->ArcName[0] == '\0') {
    data->OpenResult = ERAR_EOPEN;
    return nullptr;
  }
  try {
    // Owned here until release, so an error return or an exception frees the half-opened archive;
    // afterwards the caller owns it and gives it back through RARCloseArchive.
    auto handle = std::make_unique<ArchiveHandle>();
    if (const int code = handle->volumes.Open(data->ArcName)) {
      data->OpenResult = static_cast<unsigned>(code);
      return nullptr;
    }
    unrar::ArchiveComment comment = handle->volumes.comment();
    // Converted before FillComment, so that the buffer limit is measured on the bytes the caller
    // receives.
    if (handle->volumes.main().format == ArchiveFormat::Rar5) {
      comment.text = unrar::Utf8ToLocale(comment.text);
    }
    FillComment(comment, *data);
    data->OpenResult = 0;
    return handle.release();
  } catch (const std::bad_alloc&) {
    data->OpenResult = ERAR_NO_MEMORY;
  } catch (...) {
    data->OpenResult = ERAR_BAD_DATA;
  }
  return nullptr;
}

int RARCloseArchive(RARHANDLE handle) {
  if (handle == nullptr) return ERAR_ECLOSE;
  delete HandleOf(handle);
  return 0;
}

int RARReadHeader(RARHANDLE handle, RARHeaderData* data) {
  ArchiveHandle* archive = HandleOf(handle);
  if (archive == nullptr || data == nullptr) return ERAR_BAD_ARCHIVE;
  try {
    if (archive->headerWaiting) {
      // The caller moves on without processing the file: skip it.
      archive->headerWaiting = false;
      // The flag is already down, so after a failed skip the next call goes straight to NextEntry.
      if (const int code = archive->extractor.Skip()) return code;
    }
    if (const int code = archive->volumes.NextEntry()) return code;
    archive->localName = unrar::Utf8ToLocale(archive->volumes.entry().name);
    FillHeader(*archive, *data);
    // Raised last: if the name conversion throws, no entry is left waiting and RARProcessFile
    // answers ERAR_END_ARCHIVE.
    archive->headerWaiting = true;
    return 0;
  } catch (const std::bad_alloc&) {
    return ERAR_NO_MEMORY;
  } catch (...) {
    return ERAR_BAD_DATA;
  }
}

int RARProcessFile(RARHANDLE handle, int operation, char* destPath, char* destName) {
  ArchiveHandle* archive = HandleOf(handle);
  if (archive == nullptr) return ERAR_BAD_ARCHIVE;
  if (!archive->headerWaiting) return ERAR_END_ARCHIVE;
  // Lowered before the work, so an exception leaves the entry used up and the next RARReadHeader
  // does not skip it again.
  archive->headerWaiting = false;
  try {
    int code = 0;
    switch (operation) {
      case RAR_TEST:
        code = archive->extractor.Test();
        break;
      case RAR_EXTRACT:
        code = archive->extractor.Extract(destPath ? destPath : "", destName ? destName : "",
                                          archive->localName);
        break;
      default:
        // Any other operation skips the entry, and returning here keeps the flag down whatever the
        // code.
        return archive->extractor.Skip();
    }
    // Nothing of the file was read: it may be tried again with another password.
    archive->headerWaiting = code == ERAR_MISSING_PASSWORD || code == ERAR_BAD_PASSWORD;
    return code;
  } catch (const std::bad_alloc&) {
    return ERAR_NO_MEMORY;
  } catch (...) {
    return ERAR_BAD_DATA;
  }
}

void RARSetChangeVolProc(RARHANDLE handle, RARChangeVolProc callback) {
  if (ArchiveHandle* archive = HandleOf(handle)) archive->volumes.SetVolumeCallback(callback);
}

void RARSetProcessDataProc(RARHANDLE handle, RARProcessDataProc callback) {
  if (ArchiveHandle* archive = HandleOf(handle)) archive->extractor.SetDataCallback(callback);
}

void RARSetPassword(RARHANDLE handle, char* password) {
  if (ArchiveHandle* archive = HandleOf(handle)) {
    try {
      // A null password is stored as an empty string.
      archive->volumes.keyring().SetPassword(password ? password : "");
    } catch (...) {
      // Out of memory: the password stays as it was.
    }
  }
}

}  // extern "C"
