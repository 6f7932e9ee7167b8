// The destination folder as the writer sees it: folders are opened one step at a time
// without following symbolic links, so no entry is ever written through a link, and files
// get their final name only when whole: unnamed until then where the process can name an
// unnamed file, else under a temporary name renamed into place.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "extract/UnnamedFileReserve.h"

namespace unrar {

class Destination {
 public:
  Destination() = default;
  ~Destination();
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  // Selects the destination folder (created when missing); "" means the current one. The
  // same folder again keeps what is open. False with errno when it cannot be opened.
  bool Select(const std::string& root);

  // The process's umask when the destination was selected (0777 when it cannot be read).
  unsigned umask() const { return umask_; }

  // Opens the folder `folders` below the destination, creating missing steps when
  // `create`; -1 with errno when a step is missing, is not a folder or is a link. The
  // descriptor stays owned by the Destination and is valid until the next call.
  int OpenFolder(const std::vector<std::string>& folders, bool create);
  // Whether `folder` (a descriptor OpenFolder gave) is one this Destination created.
  bool CreatedByThisRun(int folder) const;
  // The destination folder's descriptor, -1 before a successful Select.
  int root() const { return root_; }
  // Unnamed files made ready ahead in the folder OpenFolder returned last.
  UnnamedFileReserve& unnamedFiles() { return unnamedFiles_; }

 private:
  void CloseCached();

  std::string rootPath_;
  int root_ = -1;
  std::optional<std::pair<dev_t, ino_t>> folderId_;  // of the current folder, for a relative root
  unsigned umask_ = 0777;
  std::set<std::pair<dev_t, ino_t>> created_;  // the folders this Destination made
  std::set<std::pair<dev_t, ino_t>> swept_;    // those it cleared of dead runs' leftovers
  std::vector<std::string> cachedFolders_;
  int cached_ = -1;
  UnnamedFileReserve unnamedFiles_;
};

// A file being written in its folder, without a name or under a temporary one.
class PendingFile {
 public:
  PendingFile() = default;
  ~PendingFile();  // an unfinished file is removed
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Creates the file in `folder` with `mode` (under the umask): unnamed where the file system
  // and the process allow it (taken from `reserve` when it has one ready), else under a
  // temporary name. False with errno.
  bool Create(int folder, unsigned mode, UnnamedFileReserve* reserve = nullptr);
  // Writes the whole block; false with errno (ENOSPC, EFBIG, EIO ...).
  bool Write(const std::uint8_t* data, std::size_t size);
  // Sets the modification time (when given) and gives the file its name: an unnamed file is
  // linked as `name` when that is free, else (and a named one always) renamed over `name`
  // from a temporary name. Returns 0, or the ERAR code of the step that failed (the file is
  // then removed).
  int Commit(const std::string& name, std::optional<std::int64_t> mtimeNs);
  void Discard();

 private:
  int NameUnnamed(const std::string& name);

  int folder_ = -1;
  int fd_ = -1;
  std::string tempName_;
  UnnamedFileReserve* reserve_ = nullptr;
};

// A symbolic or hard link created under a temporary name and renamed over `name`.
// 0 or ERAR_ECREATE.
int PlaceSymlink(int folder, const std::string& name, const std::string& target);
// A hard link is renamed into place only when `accept(folder, temporaryName)` says that what
// it links to may have a name there; it is removed otherwise.
int PlaceHardLink(int targetFolder, const std::string& targetName, int folder,
                  const std::string& name,
                  const std::function<bool(int folder, const std::string& linked)>& accept);

}  // namespace unrar
