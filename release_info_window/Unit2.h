// Unit2: the release information window, which shows "brivanth.nfo" in the OEM character
// set. Created hidden at start-up; the Info link shows it; closing it hides it.
#pragma once

#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TForm2 : public vcl::TForm {
 public:
  explicit TForm2(vcl::TComponent* owner);

  vcl::TMemo* Memo1 = nullptr;

  void FormCreate(vcl::TObject* Sender);

 protected:
  void Publish(vcl::TPublishedSection& published) override;
};

extern TForm2* Form2;
