// The directory page (choosing or creating the target directory) and the progress page
// (the installation run) of the installer window.
#include <cstring>
#include <string_view>

#include "ArchiveLocation.h"
#include "FatalError.h"
#include "Unit1.h"
#include "os/ModuleFileName.h"
#include "vcl/DirectoryRoutines.h"
#include "vcl/PasswordBox.h"
#include "vcl/TextFile.h"

namespace {

// A header's text field up to its first zero byte; a field without one is taken whole.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

bool CanBeOpened(const std::string& path) {
  vcl::TTextFile file;
  if (!file.Open(path)) return false;
  file.Close();
  return true;
}

}  // namespace

void TForm1::Button2Click(vcl::TObject*) {
  RAR1->SetTargetDir(DirectoryListBox1->Directory());
  RAR1->SetArchiveName(ArchiveBeside(os::GetModuleFileName(), ArchiveFileName));
  if (!CanBeOpened(RAR1->ArchiveName())) FatalError("Missing RAR file!");
  Panel1->Hide();
  Panel2->Show();
  RAR1->Extract();
  Statuslabel->SetCaption("Installation complete");
}

// Each step's I/O error ends the handler and reaches the framework's error box.
void TForm1::Button1Click(vcl::TObject*) {
  const std::string& name = Edit1->Text();
  if (name.empty()) return;
  vcl::ChDir(DirectoryListBox1->Directory());
  vcl::MkDir(name);
  vcl::ChDir(DirectoryListBox1->Directory() + "/" + name);
  DirectoryListBox1->Update();
}

// Between two files the window repaints and takes the user's input: the links and buttons
// all work during a run, and the Exit link ends it.
void TForm1::ShowFileInProgress(const RARHeaderData& eFile) {
  Volumelabel2->SetCaption(FieldText(eFile.FileName));
  Update();
  vcl::Application->ProcessMessages();
  Volumelabel->SetCaption(FieldText(eFile.ArcName));
  Update();
}

void TForm1::RAR1Extracting(vcl::TObject*, RARHeaderData eFile) { ShowFileInProgress(eFile); }

// A file that failed shows like any other: its failure comes through OnError.
void TForm1::RAR1Extract(vcl::TObject*, RARHeaderData eFile, bool) { ShowFileInProgress(eFile); }

// Inside one file the window takes no input (a click waits for the file's end) but still
// answers the window manager and repaints what was uncovered, so a long file does not look
// like a hung program.
int TForm1::RAR1ProcessData(vcl::TObject*, unsigned char*, int, int) {
  vcl::Application->KeepResponding();
  return 1;
}

void TForm1::RAR1Error(vcl::TObject*, int Error) { FatalError(TRAR::GetErrorText(Error)); }

// The run starts each request from the last answer, so a release asks once, unless the
// library has refused the answer: then the box comes again and says so. Cancel answers
// nothing: the library gets no password, the file fails and OnError ends the run.
void TForm1::RAR1ReqPassword(vcl::TObject*, RARHeaderData, std::string& Password) {
  const bool again = RAR1->WrongPasswords() > 0;
  if (!Password.empty() && !again) return;
  vcl::PasswordBox("Install", "This release is protected by a password.",
                   again ? "The password is wrong." : "", "Password:", Password, this);
}
