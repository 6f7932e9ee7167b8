// RARArc: TRAR, the non-visual component that binds the RAR library ("UnRAR.dll") at run
// time and extracts an archive with it, reporting to its owner through events.
//
// Everything runs on the caller's thread; the library calls back from inside the run. The
// table of the library's functions and the component whose run is in progress are kept once
// for the whole process.
#pragma once

#include <unrar.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "os/DynamicLibrary.h"
#include "vcl/Classes.h"

// The component's own error code, beside the library's: the library is not loaded.
inline constexpr int kUnrarNotLoaded = 50;

// Answers to one password request (the headers', or one file's) before a wrong one stands.
inline constexpr int kPasswordAnswers = 3;

// The size announced to the library for the comment buffer of a run.
inline constexpr unsigned kCommentBufferSize = 0xFFFF;

// An archive comment as OnComment receives it. The buffer has one byte more than the size
// announced to the library, so the text stays terminated even when the library fills it.
struct TComment {
  unsigned int CmtSize = 0;
  char CmtBuf[kCommentBufferSize + 1] = {};
};

// The events. Sender is always the component; headers and comments are copies.
using TProcessDataProcN =
    std::function<int(vcl::TObject* Sender, unsigned char* Addr, int BlockSize, int Position)>;
using TChangeVolProcN = std::function<int(vcl::TObject* Sender, char* ArcName, int Mode)>;
using TErrorProc = std::function<void(vcl::TObject* Sender, int Error)>;
using TCommentProc = std::function<void(vcl::TObject* Sender, TComment Comment)>;
using TListFileProc = std::function<void(vcl::TObject* Sender, RARHeaderData ListedFile)>;
using TFileBeingExtracted = std::function<void(vcl::TObject* Sender, RARHeaderData eFile)>;
using TFileExtracted = std::function<void(vcl::TObject* Sender, RARHeaderData eFile, bool Result)>;
using TFileBeingTested = std::function<void(vcl::TObject* Sender, RARHeaderData eFile)>;
using TFileTested = std::function<void(vcl::TObject* Sender, RARHeaderData eFile, bool Result)>;
using TReqPassword =
    std::function<void(vcl::TObject* Sender, RARHeaderData eFile, std::string& Password)>;

class TRAR : public vcl::TComponent {
 public:
  // Loads the library unless the component is being designed; reports nothing: a missing
  // library shows only when a run is asked for.
  explicit TRAR(vcl::TComponent* owner);
  ~TRAR() override;

  // The archive, or its first volume, handed to the library unchanged.
  const std::string& ArchiveName() const { return archive_name_; }
  void SetArchiveName(std::string name) { archive_name_ = std::move(name); }

  // The archive's names to extract, as the archive stores them; empty means every file.
  // Writing copies the lines into the component's own list.
  vcl::TStringList& FilesToExtract() { return files_to_extract_; }
  void SetFilesToExtract(const vcl::TStringList& files) { files_to_extract_.Assign(files); }
  // Held like FilesToExtract; nothing reads it.
  vcl::TStringList& FilesToTest() { return files_to_test_; }
  void SetFilesToTest(const vcl::TStringList& files) { files_to_test_.Assign(files); }

  // The directory to extract into; empty leaves the library's default.
  const std::string& TargetDir() const { return target_dir_; }
  void SetTargetDir(std::string dir) { target_dir_ = std::move(dir); }

  // Set by a handler to end the run before its next file; the run clears it when it does.
  bool Stop() const { return stop_; }
  void SetStop(bool stop) { stop_ = stop; }

  // True when the library was loaded with all seven of its functions.
  bool LoadedDLL() const { return loaded_dll_; }

  // While OnReqPassword runs: how many answers to this request the library has refused as
  // wrong (0 for a first request; the text then starts from the last one refused).
  int WrongPasswords() const { return wrong_passwords_; }

  // The text of a library error code or of kUnrarNotLoaded; "Unknown error" for any other.
  static std::string GetErrorText(int code);

  // Extracts ArchiveName into TargetDir, firing the events as it goes. False when the
  // library is not loaded, ArchiveName is empty, the archive cannot be opened, a file cannot
  // be skipped or any selected file failed; true otherwise, a run ended by Stop included.
  // A handler may begin another run (of this or another component); the outer run goes on
  // unchanged once it returns.
  bool Extract();

  // Published properties and events by name, for the form reader.
  bool SetProperty(std::string_view name, const vcl::TPropertyValue& value) override;
  bool BindEvent(std::string_view name, const std::any& handler) override;

  // The events, each called only when assigned:
  //   OnProcessData, OnVolumeChange  each block, each change of volume the library reports;
  //                                  the handler's answer goes back to the library
  //   OnError                        each failure, with its code
  //   OnComment                      once per run, before any file, when there is a comment
  //   OnExtracting, OnExtract        before and after each selected file
  //   OnReqPassword                  before a selected encrypted file, and before the
  //                                  first name of an archive whose headers are encrypted
  //                                  (with a header of the archive's name and no file
  //                                  name); the text starts from the run's last answer.
  //                                  Fired again while the library says the answer is
  //                                  wrong, up to kPasswordAnswers answers; an empty one
  //                                  gives up
  //   OnListFile, OnTesting, OnTested  kept for the owner; no run fires them
  TProcessDataProcN OnProcessData;
  TChangeVolProcN OnVolumeChange;
  TErrorProc OnError;
  TCommentProc OnComment;
  TListFileProc OnListFile;
  TFileBeingExtracted OnExtracting;
  TFileExtracted OnExtract;
  TFileBeingTested OnTesting;
  TFileTested OnTested;
  TReqPassword OnReqPassword;

 private:
  struct RunStorage;
  class RunScope;

  // The two functions handed to the library; they reach the component of the run.
  static int ChangeVolCallback(char* ArcName, int Mode);
  static int ProcessDataCallback(unsigned char* Addr, int Size);

  bool ExtractFiles(RARHANDLE archive, RARHeaderData& header, char* destination,
                    const std::string& archive_name);
  // Reads the next header, asking for the headers' password while the library needs one.
  int ReadHeader(RARHANDLE archive, RARHeaderData& header, const std::string& archive_name,
                 std::string& password);
  // Extracts the file of the header, asking again while the library says the password is
  // wrong.
  int ExtractFile(RARHANDLE archive, const RARHeaderData& header, char* destination,
                  std::string& password);
  // Runs `attempt` (a header read or a file's extraction) and, while the library says the
  // password is missing or wrong, asks again and runs it again, up to kPasswordAnswers
  // answers in all (`answers` of them given already); returns the last code.
  int AskWhileRefused(RARHANDLE archive, const RARHeaderData& request, std::string& password,
                      int answers, const std::function<int()>& attempt);
  // Fires OnReqPassword and hands a non-empty answer to the library; false for an empty one.
  bool RequestPassword(RARHANDLE archive, const RARHeaderData& header, std::string& password);
  bool IsSelected(std::string_view file_name) const;

  os::HMODULE dll_handle_ = nullptr;
  std::string archive_name_;
  vcl::TStringList files_to_extract_;
  vcl::TStringList files_to_test_;
  std::string target_dir_;
  bool stop_ = false;
  bool loaded_dll_ = false;
  // Bytes reported so far for the file being extracted; wraps as a 32-bit value.
  std::int32_t running_position_ = 0;
  int wrong_passwords_ = 0;
};
