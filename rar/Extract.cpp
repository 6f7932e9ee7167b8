// The extraction run and the two functions it hands to the library.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "RARArc.h"
#include "UnrarEntryPoints.h"

namespace {

// The component whose run is in progress, or else whose run was the last; the library's
// callbacks find their component only through it.
TRAR* current_component = nullptr;
bool run_in_progress = false;

// The open's comment state when the archive has a comment and it was read whole.
constexpr unsigned kCommentReadWhole = 1;

// Calls a copy of the handler, so that a handler may rebind its own event while it runs.
template <class Event, class... Args>
auto Invoke(const Event& event, Args&&... args) {
  const Event handler = event;
  return handler(std::forward<Args>(args)...);
}

template <class Event, class... Args>
void Fire(const Event& event, TRAR* sender, Args&&... args) {
  if (event) Invoke(event, sender, std::forward<Args>(args)...);
}

}  // namespace

// The working storage of one run, held for the whole run and reused for every file. The
// comment buffer serves both the archive comment and the file comments.
struct TRAR::RunStorage {
  RAROpenArchiveData open{};
  RARHeaderData header{};
  TComment comment;
};

// Makes the component the one the callbacks reach. A run begun from a handler of another
// run (of this or another component) hands the callbacks back to the outer run when it
// ends, with the outer file's running position as it was, so the outer run goes on intact.
class TRAR::RunScope {
 public:
  explicit RunScope(TRAR& rar)
      : outer_(run_in_progress ? current_component : nullptr),
        outer_position_(outer_ != nullptr ? outer_->running_position_ : 0) {
    current_component = &rar;
    run_in_progress = true;
  }
  ~RunScope() {
    if (outer_ == nullptr) {
      run_in_progress = false;
      return;
    }
    current_component = outer_;
    outer_->running_position_ = outer_position_;
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  TRAR* const outer_;
  const std::int32_t outer_position_;
};

bool TRAR::Extract() {
  if (!loaded_dll_) {
    Fire(OnError, this, kUnrarNotLoaded);
    return false;
  }
  if (archive_name_.empty()) {
    Fire(OnError, this, ERAR_BAD_ARCHIVE);
    return false;
  }
  const RunScope run(*this);
  const auto storage = std::make_unique<RunStorage>();

  // The texts are copied for the run, so a handler that changes ArchiveName or TargetDir
  // meanwhile leaves the library no dangling pointer.
  std::string archive_name = archive_name_;
  RAROpenArchiveData& open = storage->open;
  open.ArcName = archive_name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  open.CmtBuf = storage->comment.CmtBuf;
  open.CmtBufSize = kCommentBufferSize;
  const RARHANDLE archive = rararc::unrar.RAROpenArchive(&open);
  storage->comment.CmtSize = open.CmtSize;
  std::string destination = target_dir_;
  char* const destination_path = destination.empty() ? nullptr : destination.data();

  if (open.OpenResult != ERAR_SUCCESS) {
    if (archive != nullptr) rararc::unrar.RARCloseArchive(archive);
    Fire(OnError, this, static_cast<int>(open.OpenResult));
    return false;
  }
  if (open.CmtState == kCommentReadWhole) Fire(OnComment, this, storage->comment);
  if (OnVolumeChange) rararc::unrar.RARSetChangeVolProc(archive, ChangeVolCallback);
  storage->header.CmtBuf = storage->comment.CmtBuf;
  storage->header.CmtBufSize = kCommentBufferSize;
  if (OnProcessData) rararc::unrar.RARSetProcessDataProc(archive, ProcessDataCallback);

  const bool result = ExtractFiles(archive, storage->header, destination_path, archive_name);
  rararc::unrar.RARCloseArchive(archive);
  return result;
}

bool TRAR::ExtractFiles(RARHANDLE archive, RARHeaderData& header, char* destination,
                        const std::string& archive_name) {
  bool result = true;
  std::string password;  // each request starts from the run's last answer
  int header_code = ReadHeader(archive, header, archive_name, password);
  for (; header_code == ERAR_SUCCESS;
       header_code = ReadHeader(archive, header, archive_name, password)) {
    // A name that fills the whole field has no terminator.
    const std::string_view file_name(header.FileName,
                                     strnlen(header.FileName, sizeof header.FileName));
    if (stop_) {
      stop_ = false;
      return result;
    }
    if (!IsSelected(file_name)) {
      const int skip_code = rararc::unrar.RARProcessFile(archive, RAR_SKIP, destination, nullptr);
      if (skip_code != ERAR_SUCCESS) {
        Fire(OnError, this, skip_code);
        return false;
      }
      continue;
    }
    Fire(OnExtracting, this, header);
    const int extract_code = ExtractFile(archive, header, destination, password);
    Fire(OnExtract, this, header, extract_code == ERAR_SUCCESS);
    if (extract_code != ERAR_SUCCESS) {
      result = false;
      Fire(OnError, this, extract_code);
      // A file that cannot be created, or whose data is damaged, costs only that file.
      if (extract_code != ERAR_ECREATE && extract_code != ERAR_BAD_DATA) return false;
    }
  }
  // Only the end of the archive ends quietly. A damaged header, a read error or a volume that
  // cannot be opened is reported, or an archive cut short would look installed whole.
  if (header_code != ERAR_END_ARCHIVE) Fire(OnError, this, header_code);
  return result;
}

int TRAR::ReadHeader(RARHANDLE archive, RARHeaderData& header, const std::string& archive_name,
                     std::string& password) {
  // Encrypted headers: no name is known yet, so the request names the archive alone.
  RARHeaderData request{};
  std::memcpy(request.ArcName, archive_name.data(),
              std::min(archive_name.size(), sizeof request.ArcName - 1));
  return AskWhileRefused(archive, request, password, 0,
                         [&] { return rararc::unrar.RARReadHeader(archive, &header); });
}

int TRAR::ExtractFile(RARHANDLE archive, const RARHeaderData& header, char* destination,
                      std::string& password) {
  const auto process = [&] {
    running_position_ = 0;
    return rararc::unrar.RARProcessFile(archive, RAR_EXTRACT, destination, nullptr);
  };
  if ((header.Flags & RHDF_ENCRYPTED) == 0 || !OnReqPassword) return process();
  // An empty first answer hands the library nothing, and the file fails without a password.
  if (!RequestPassword(archive, header, password)) return process();
  // The library keeps the file current after a wrong password: it is tried again.
  return AskWhileRefused(archive, header, password, 1, process);
}

int TRAR::AskWhileRefused(RARHANDLE archive, const RARHeaderData& request, std::string& password,
                          int answers, const std::function<int()>& attempt) {
  wrong_passwords_ = 0;
  int code = attempt();
  for (; (code == ERAR_MISSING_PASSWORD || code == ERAR_BAD_PASSWORD) && OnReqPassword &&
         answers < kPasswordAnswers;
       ++answers) {
    if (code == ERAR_BAD_PASSWORD) ++wrong_passwords_;
    if (!RequestPassword(archive, request, password)) break;
    code = attempt();
  }
  wrong_passwords_ = 0;
  return code;
}

bool TRAR::RequestPassword(RARHANDLE archive, const RARHeaderData& header, std::string& password) {
  Fire(OnReqPassword, this, header, password);
  // An empty answer hands the library nothing.
  if (password.empty()) return false;
  rararc::unrar.RARSetPassword(archive, password.data());
  return true;
}

bool TRAR::IsSelected(std::string_view file_name) const {
  return files_to_extract_.Empty() || files_to_extract_.IndexOf(file_name) >= 0;
}

int TRAR::ChangeVolCallback(char* ArcName, int Mode) {
  TRAR& rar = *current_component;
  if (rar.OnVolumeChange) return Invoke(rar.OnVolumeChange, &rar, ArcName, Mode);
  // Unbound during the run: answer as the library does without a callback, giving up on a
  // missing volume rather than asking for it forever.
  return Mode == RAR_VOL_ASK ? -1 : 1;
}

int TRAR::ProcessDataCallback(unsigned char* Addr, int Size) {
  TRAR& rar = *current_component;
  // A 32-bit sum: past 2 GB it wraps, as the value it stands for does.
  rar.running_position_ = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(rar.running_position_) + static_cast<std::uint32_t>(Size));
  if (rar.OnProcessData) return Invoke(rar.OnProcessData, &rar, Addr, Size, rar.running_position_);
  return 1;
}
