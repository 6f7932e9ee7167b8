/*
 * Sets up the installer window and holds the release's texts that the window's other handlers
 * share. FormCreate drives the start: it reads install.ini into the globals, writes them over the
 * artwork, hands the archive name to the extractor, starts the music and places the window. The
 * reading comes first because the steps that show the texts and name the archive take their values
 * from those globals. FormDestroy ends what FormCreate started by stopping the music.
 */
#include "Unit1.h"

#include "Centring.h"
#include "FatalError.h"
#include "music/BackgroundMusic.h"
#include "os/Screen.h"
#include "os/Version.h"

TForm1* Form1 = nullptr;
std::string ReleaseTitle;
TDescriptionLines DescriptionLines;
std::string ArchiveFileName;

namespace {

// Stays all zero except on the Windows 95 family, the one case where CentreOnScreen fills it and
// CentredPlace uses it.
os::RECT WorkArea{};
os::OSVERSIONINFOA VersionInfo{};

// The unit's finalization: its texts are released when the program ends.
const bool kTextsReleasedAtExit = [] {
  // Registered while the program's statics are initialised, after the three texts above, which are
  // constructed first because they are defined earlier in this file.
  vcl::AddExitProc([] {
    ReleaseTitle.clear();
    ReleaseTitle.shrink_to_fit();
    DescriptionLines = {};
    ArchiveFileName.clear();
    ArchiveFileName.shrink_to_fit();
  });
  return true;
}();

}  // namespace

TForm1::TForm1(vcl::TComponent* owner) : TForm(owner, ":/resources/Unit1.dfm") {}

// The strings must match the names used in the form resource, so a renamed member or handler has
// to change in both places.
void TForm1::Publish(vcl::TPublishedSection& published) {
  published.Field("Image1", Image1);
  published.Field("Label1", Label1);
  published.Field("Label2", Label2);
  published.Field("Label3", Label3);
  published.Field("Label4", Label4);
  published.Field("Label5", Label5);
  published.Field("Label6", Label6);
  published.Field("Label7", Label7);
  published.Field("Label8", Label8);
  published.Field("Label9", Label9);
  published.Field("Label10", Label10);
  published.Field("Label11", Label11);
  published.Field("Label12", Label12);
  published.Field("Label13", Label13);
  published.Field("Label14", Label14);
  published.Field("Label15", Label15);
  published.Field("RAR1", RAR1);
  published.Field("Panel1", Panel1);
  published.Field("Panel2", Panel2);
  published.Field("Label17", Label17);
  published.Field("DirectoryListBox1", DirectoryListBox1);
  published.Field("DriveComboBox1", DriveComboBox1);
  published.Field("Button1", Button1);
  published.Field("Edit1", Edit1);
  published.Field("Button2", Button2);
  published.Field("Label19", Label19);
  published.Field("Volumelabel", Volumelabel);
  published.Field("Label21", Label21);
  published.Field("Volumelabel2", Volumelabel2);
  published.Field("Statuslabel", Statuslabel);
  published.Method("FormCreate", this, &TForm1::FormCreate);
  published.Method("FormDestroy", this, &TForm1::FormDestroy);
  published.Method("Label1Click", this, &TForm1::Label1Click);
  published.Method("Label2Click", this, &TForm1::Label2Click);
  published.Method("Label3Click", this, &TForm1::Label3Click);
  published.Method("Label4Click", this, &TForm1::Label4Click);
  published.Method("Label4MouseMove", this, &TForm1::Label4MouseMove);
  published.Method("Label4MouseDown", this, &TForm1::Label4MouseDown);
  published.Method("Label4MouseUp", this, &TForm1::Label4MouseUp);
  published.Method("Button1Click", this, &TForm1::Button1Click);
  published.Method("Button2Click", this, &TForm1::Button2Click);
  published.Method("RAR1Error", this, &TForm1::RAR1Error);
  published.Method("RAR1Extracting", this, &TForm1::RAR1Extracting);
  published.Method("RAR1Extract", this, &TForm1::RAR1Extract);
  published.Method("RAR1ReqPassword", this, &TForm1::RAR1ReqPassword);
  published.Method("RAR1ProcessData", this, &TForm1::RAR1ProcessData);
}

// `index` must be 0 to 10: 0 is the title row, 1 to 10 the description rows. The table is built on
// each call because the labels are still null when the form is constructed.
vcl::TLabel* TForm1::TextRow(int index) const {
  vcl::TLabel* const rows[] = {Label5,  Label6,  Label7,  Label8,  Label9, Label10,
                               Label11, Label12, Label13, Label14, Label15};
  return rows[index];
}

void TForm1::ShowReleaseDescription() {
  Label5->SetCaption(ReleaseTitle);
  for (int i = 0; i < kDescriptionLineCount; ++i) TextRow(i + 1)->SetCaption(DescriptionLines[i]);
}

void TForm1::FormCreate(vcl::TObject*) {
  ReadReleaseDescriptionFile();
  ShowReleaseDescription();
  // The bare name serves only until Button2Click replaces it with the full path beside the
  // executable.
  RAR1->SetArchiveName(ArchiveFileName);
  StartBackgroundMusic();
  CentreOnScreen();
}

void TForm1::ReadReleaseDescriptionFile() {
  vcl::TTextFile file;
  // FatalError never returns, so the code below runs only with an open file, and FormCreate goes
  // on only after a complete description.
  if (!file.Open("install.ini")) FatalError("Install.ini is missing!");
  if (!ReadReleaseDescription(file, ReleaseTitle, DescriptionLines, ArchiveFileName))
    FatalError("Error in ini file!");
  file.Close();
}

void TForm1::CentreOnScreen() {
  // GetVersionExA requires the structure's size to be set before the call.
  VersionInfo.dwOSVersionInfoSize = sizeof(VersionInfo);
  os::GetVersionExA(&VersionInfo);
  if (VersionInfo.dwPlatformId == os::VER_PLATFORM_WIN32_WINDOWS)
    os::SystemParametersInfoA(os::SPI_GETWORKAREA, 0, &WorkArea, 0);
  // For a 400 x 300 window on a 1024 x 768 screen, outside the Windows 95 family, this gives left
  // 312 and top 234.
  TWindowPlace place =
      CentredPlace(VersionInfo.dwPlatformId, WorkArea, os::GetSystemMetrics(os::SM_CXSCREEN),
                   os::GetSystemMetrics(os::SM_CYSCREEN), Width(), Height());
  SetLeft(place.left);
  SetTop(place.top);
}

void TForm1::FormDestroy(vcl::TObject*) { StopBackgroundMusic(); }
