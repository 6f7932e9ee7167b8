// The four links of the installer window and the About page.
#include "Unit1.h"
#include "Unit2.h"

namespace {

// One text for each row, Label5 to Label15.
const char* const kAboutTexts[] = {
    "Brivanth Installer",
    "",
    "Music: install.xm, made by mkxm",
    "",
    "Code and artwork: Brivanth team",
    "",
    "\xA9 2026 Brivanth. All rights reserved.",
    "",
    "",
    "",
    "",
};

}  // namespace

void TForm1::Label1Click(vcl::TObject*) {
  Panel2->Hide();
  Panel1->Hide();
  ShowReleaseDescription();
  Form2->Show();
}

void TForm1::Label2Click(vcl::TObject*) {
  Panel1->Show();
  Panel2->Hide();
}

void TForm1::Label3Click(vcl::TObject*) {
  Panel2->Hide();
  Panel1->Hide();
  for (int i = 0; i <= kDescriptionLineCount; ++i) TextRow(i)->SetCaption(kAboutTexts[i]);
}

void TForm1::Label4Click(vcl::TObject*) { vcl::Halt(0); }

// The Exit link's colour is never painted, as the link is transparent: it stays quiet.
void TForm1::Label4MouseMove(vcl::TObject*, vcl::TShiftState, int, int) {
  Label4->SetColor(vcl::clAqua);
  Repaint();
}

void TForm1::Label4MouseDown(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
  Label4->SetColor(vcl::clAqua);
  Repaint();
}

void TForm1::Label4MouseUp(vcl::TObject*, vcl::TMouseButton, vcl::TShiftState, int, int) {
  Label4->SetColor(vcl::clAqua);
  Repaint();
}
