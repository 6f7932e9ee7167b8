/*
 * Fills the memo with brivanth.nfo line by line when FormCreate runs, or with a notice if that
 * file does not open.
 */
#include "Unit2.h"

#include "vcl/Graphics.h"
#include "vcl/TextFile.h"

TForm2* Form2 = nullptr;

namespace {
// TColor holds blue in its high byte: 7294767 is 0x6F4F2F, so red is 2F and blue 6F.
constexpr vcl::TColor kInformationGround = 7294767;  // #2F4F6F
}

TForm2::TForm2(vcl::TComponent* owner) : TForm(owner, ":/resources/Unit2.dfm") {}

void TForm2::Publish(vcl::TPublishedSection& published) {
  published.Field("Memo1", Memo1);
  published.Method("FormCreate", this, &TForm2::FormCreate);
}

void TForm2::FormCreate(vcl::TObject*) {
  Memo1->SetColor(kInformationGround);
  Memo1->Font().SetColor(vcl::clWhite);
  vcl::TTextFile file;
  if (!file.Open("brivanth.nfo")) {
    Memo1->Lines().Add("");
    Memo1->Lines().Add("  The information file BRIVANTH.NFO is missing!");
    return;
  }
  while (!file.Eof()) Memo1->Lines().Add(file.ReadLn());
  file.Close();
}
