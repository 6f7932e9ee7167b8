// A small form of the tests, read from forms/TTestForm.dfm.
#pragma once

#include <string>
#include <vector>

#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"
#include "vcl/StdCtrls.h"

class TTestForm;
// A global reference, as a program keeps one for each of its forms.
inline TTestForm* TestFormReference = nullptr;

class TTestForm : public vcl::TForm {
 public:
  // The ":/" prefix is a Qt resource path, so the description has to be compiled into the test
  // program's resources.
  explicit TTestForm(vcl::TComponent* owner) : TForm(owner, ":/test/TTestForm.dfm") {}

  // Publish hands these to the reader by name; they are null until the description has been read.
  vcl::TLabel* Link = nullptr;
  vcl::TPanel* Frame = nullptr;
  vcl::TLabel* Inner = nullptr;

  std::vector<std::string> calls;
  bool referenceSetInCreate = false;
  void FormCreate(vcl::TObject*) {
    // Dereferences Link, so OnCreate must not run before the components exist.
    calls.push_back("FormCreate " + Link->Caption());
    // Records whether the global reference already pointed to this form while OnCreate was
    // running.
    referenceSetInCreate = TestFormReference == this;
  }
  void LinkClick(vcl::TObject* sender) {
    calls.push_back(sender == Link ? "LinkClick" : "LinkClick from another sender");
  }
  void LinkMouseMove(vcl::TObject*, vcl::TShiftState, int x, int y) {
    calls.push_back("LinkMouseMove " + std::to_string(x) + "," + std::to_string(y));
  }

 protected:
  void Publish(vcl::TPublishedSection& published) override {
    // These names must match the component and handler names in the description exactly.
    published.Field("Link", Link);
    published.Field("Frame", Frame);
    published.Field("Inner", Inner);
    published.Method("FormCreate", this, &TTestForm::FormCreate);
    published.Method("LinkClick", this, &TTestForm::LinkClick);
    published.Method("LinkMouseMove", this, &TTestForm::LinkMouseMove);
  }
};
