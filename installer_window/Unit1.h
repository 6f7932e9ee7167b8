// Unit1: the installer window. A borderless 400 x 300 window painted with the release's
// artwork, the release's title and description written over it, four links on the left
// and the pages of the directory and the progress in two panels on the right.
#pragma once

#include <cstdint>
#include <string>

#include "RARArc.h"
#include "ReleaseDescription.h"
#include "vcl/Button.h"
#include "vcl/DirectoryListBox.h"
#include "vcl/DriveComboBox.h"
#include "vcl/Edit.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(vcl::TComponent* owner);

  vcl::TImage* Image1 = nullptr;
  vcl::TLabel* Label1 = nullptr;  // Info
  vcl::TLabel* Label2 = nullptr;  // Install
  vcl::TLabel* Label3 = nullptr;  // About
  vcl::TLabel* Label4 = nullptr;  // Exit
  vcl::TLabel* Label5 = nullptr;  // the title row
  vcl::TLabel* Label6 = nullptr;  // description rows 1 to 10
  vcl::TLabel* Label7 = nullptr;
  vcl::TLabel* Label8 = nullptr;
  vcl::TLabel* Label9 = nullptr;
  vcl::TLabel* Label10 = nullptr;
  vcl::TLabel* Label11 = nullptr;
  vcl::TLabel* Label12 = nullptr;
  vcl::TLabel* Label13 = nullptr;
  vcl::TLabel* Label14 = nullptr;
  vcl::TLabel* Label15 = nullptr;
  TRAR* RAR1 = nullptr;
  vcl::TPanel* Panel1 = nullptr;   // the directory page
  vcl::TPanel* Panel2 = nullptr;   // the progress page
  vcl::TLabel* Label17 = nullptr;  // "Install directory:"
  vcl::TDirectoryListBox* DirectoryListBox1 = nullptr;
  vcl::TDriveComboBox* DriveComboBox1 = nullptr;
  vcl::TButton* Button1 = nullptr;  // Create
  vcl::TEdit* Edit1 = nullptr;
  vcl::TButton* Button2 = nullptr;  // Install
  vcl::TLabel* Label19 = nullptr;   // "Current Archive:"
  vcl::TLabel* Volumelabel = nullptr;
  vcl::TLabel* Label21 = nullptr;  // "Current File:"
  vcl::TLabel* Volumelabel2 = nullptr;
  vcl::TLabel* Statuslabel = nullptr;

  void FormCreate(vcl::TObject* Sender);
  void FormDestroy(vcl::TObject* Sender);

  void Label1Click(vcl::TObject* Sender);
  void Label2Click(vcl::TObject* Sender);
  void Label3Click(vcl::TObject* Sender);
  void Label4Click(vcl::TObject* Sender);
  void Label4MouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);
  void Label4MouseDown(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift,
                       int X, int Y);
  void Label4MouseUp(vcl::TObject* Sender, vcl::TMouseButton Button, vcl::TShiftState Shift, int X,
                     int Y);

  void Button1Click(vcl::TObject* Sender);
  void Button2Click(vcl::TObject* Sender);

  void RAR1Error(vcl::TObject* Sender, int Error);
  void RAR1Extracting(vcl::TObject* Sender, RARHeaderData eFile);
  void RAR1Extract(vcl::TObject* Sender, RARHeaderData eFile, bool Result);
  void RAR1ReqPassword(vcl::TObject* Sender, RARHeaderData eFile, std::string& Password);
  int RAR1ProcessData(vcl::TObject* Sender, unsigned char* Addr, int BlockSize, int Position);

 protected:
  void Publish(vcl::TPublishedSection& published) override;

 private:
  // The title row and the ten description rows, Label5 to Label15.
  vcl::TLabel* TextRow(int index) const;
  void ShowReleaseDescription();
  void ReadReleaseDescriptionFile();
  void CentreOnScreen();
  // The progress page's two names for one file, shown at once.
  void ShowFileInProgress(const RARHeaderData& eFile);
};

extern TForm1* Form1;

// What the release description file gave; empty until it is read, released at the end.
extern std::string ReleaseTitle;
extern TDescriptionLines DescriptionLines;
extern std::string ArchiveFileName;
