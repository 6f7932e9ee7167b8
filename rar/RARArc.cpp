/*
 * Ties the component to the UnRAR library and to the form reader. Construction loads the library
 * and fills the function table that all components share; the extraction run calls through that
 * table. Published properties and events arrive by name, and names not known here go on to
 * TComponent.
 */
#include "RARArc.h"

#include "UnrarEntryPoints.h"
#include "vcl/Published.h"

namespace {

// A form description can hold a TRAR without the form declaring a field for it.
[[maybe_unused]] const bool kRegistered = [] {
  // Runs when the constant is initialised, at program start; the returned bool only gives the
  // lambda something to initialise.
  vcl::RegisterComponentClass(
      "TRAR", [](vcl::TComponent* owner) -> vcl::TComponent* { return new TRAR(owner); });
  return true;
}();

}  // namespace

TRAR::TRAR(vcl::TComponent* owner) : vcl::TComponent(owner) {
  if (IsDesigning()) return;
  rararc::unrar = {};
  // Extract goes by loaded_dll_, the destructor by dll_handle_, so a library that lacks a function
  // is refused for runs but still freed.
  dll_handle_ = os::LoadLibraryA("UnRAR.dll");
  // Without all seven functions the library stays loaded until destruction all the same.
  loaded_dll_ = dll_handle_ != nullptr && rararc::unrar.Fill(dll_handle_);
}

TRAR::~TRAR() {
  // The table is left as it is: another component may still hold the library.
  if (dll_handle_ != nullptr) os::FreeLibrary(dll_handle_);
}

// Takes the codes that OnError receives: the library's, and kUnrarNotLoaded, which Extract reports
// without calling the library. ERAR_SUCCESS has no case and gives the default text.
std::string TRAR::GetErrorText(int code) {
  switch (code) {
    case ERAR_END_ARCHIVE:
      return "End of archive";
    case ERAR_NO_MEMORY:
      return "Not enough memory to initialize data structures";
    case ERAR_BAD_DATA:
      return "CRC error, data damaged";
    case ERAR_BAD_ARCHIVE:
      return "File is not valid RAR archive";
    case ERAR_UNKNOWN_FORMAT:
      return "Unknown comment format";
    case ERAR_EOPEN:
      return "File open error";
    case ERAR_ECREATE:
      return "File create error";
    case ERAR_ECLOSE:
      return "File close error";
    case ERAR_EREAD:
      return "Read error";
    case ERAR_EWRITE:
      return "Write error";
    case ERAR_SMALL_BUF:
      return "Buffer is too small for comment";
    case ERAR_MISSING_PASSWORD:
      return "Missing password";
    case ERAR_BAD_PASSWORD:
      return "Wrong password";
    case ERAR_KEY_LIMIT:
      return "Too many encryption keys";
    case kUnrarNotLoaded:
      return "UNRAR.dll not found";
    default:
      return "Unknown error";
  }
}

bool TRAR::SetProperty(std::string_view name, const vcl::TPropertyValue& value) {
  if (name == "ArchiveName") {
    SetArchiveName(std::get<std::string>(value));
  } else if (name == "TargetDir") {
    SetTargetDir(std::get<std::string>(value));
  } else if (name == "Stop") {
    SetStop(std::get<bool>(value));
  } else {
    return vcl::TComponent::SetProperty(name, value);
  }
  return true;
}

namespace {

// The handler must hold exactly the event's type: any_cast converts nothing, so a bare lambda
// throws std::bad_any_cast and the old handler stays bound.
template <class Event>
bool Bind(Event& event, const std::any& handler) {
  event = std::any_cast<Event>(handler);
  return true;
}

}  // namespace

// OnVolumeChange and OnProcessData must be bound by the time Extract has opened the archive, since
// it registers the library's callbacks only then; bound later, they stay silent until the next
// run.
bool TRAR::BindEvent(std::string_view name, const std::any& handler) {
  if (name == "OnProcessData") return Bind(OnProcessData, handler);
  if (name == "OnVolumeChange") return Bind(OnVolumeChange, handler);
  if (name == "OnError") return Bind(OnError, handler);
  if (name == "OnComment") return Bind(OnComment, handler);
  if (name == "OnListFile") return Bind(OnListFile, handler);
  if (name == "OnExtracting") return Bind(OnExtracting, handler);
  if (name == "OnExtract") return Bind(OnExtract, handler);
  if (name == "OnTesting") return Bind(OnTesting, handler);
  if (name == "OnTested") return Bind(OnTested, handler);
  if (name == "OnReqPassword") return Bind(OnReqPassword, handler);
  return vcl::TComponent::BindEvent(name, handler);
}
