/*
 * Exercises the path from a textual form description to live components. One test lets Application
 * create a TTestForm and checks owners, parents, inherited fonts, sizes and event calls. Another
 * feeds ill-fitting descriptions to ReadFault and looks for the expected message, and the last
 * reads onto a bare panel with nothing published. The published section links the two sides: it
 * maps names in the description to fields and handlers in C++, so it must be filled before reading
 * starts.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FormReadFault.h"
#include "TestForm.h"
#include "vcl/FormReader.h"
#include "vcl/SysUtils.h"

namespace vcl {
namespace {

TEST(FormReader, BuildsTheFormItsDescriptionGives) {
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  // The unique_ptr deletes the form when the test ends, including when one of the ASSERT lines
  // below leaves the test early.
  std::unique_ptr<TTestForm> owned(form);

  ASSERT_NE(form->Link, nullptr);
  ASSERT_NE(form->Inner, nullptr);
  EXPECT_EQ(form->Name(), "TestForm");
  // FormCreate appends Link's caption to its entry, so this one string shows both that Link was
  // already assigned and that its caption had been read.
  EXPECT_EQ(form->calls.front(), "FormCreate Li&nk") << "OnCreate runs after the components";
  EXPECT_EQ(form->Link->Owner(), form);
  EXPECT_EQ(form->Inner->Owner(), form) << "the form owns every component";
  EXPECT_EQ(form->Inner->Parent(), form->Frame) << "a nested control lies in its container";
  EXPECT_EQ(form->Inner->Caption(), "it's\r\ntwo lines");
  EXPECT_EQ(form->Link->Font().Style(), fsBold);
  EXPECT_EQ(form->Link->Font().Height(), -13);
  EXPECT_EQ(form->Link->Cursor(), crHandPoint);
  EXPECT_EQ(form->Inner->Font().Height(), -11) << "ParentFont: the panel's font, the form's";
  EXPECT_FALSE(form->Frame->Visible());
  EXPECT_FALSE(form->Frame->Ctl3D());
  EXPECT_EQ(form->ClientWidth(), 200);
  EXPECT_EQ(form->ClientHeight(), 120);
  EXPECT_EQ(form->Left(), 10);
  EXPECT_EQ(form->BorderStyle(), bsNone);
  EXPECT_FALSE(form->Visible()) << "a form is created hidden";

  // Read caption first, font after: the label is measured once reading is over, as one set up
  // in code is, and goes on measuring itself afterwards.
  TLabel alike(nullptr);
  // Comparing with a second label of the same font and caption avoids fixed pixel sizes, which
  // would depend on the fonts installed.
  alike.Font().Assign(form->Link->Font());
  alike.SetCaption(form->Link->Caption());
  EXPECT_EQ(form->Link->Width(), alike.Width());
  EXPECT_EQ(form->Link->Height(), alike.Height());
  const int width = form->Link->Width();
  form->Link->SetCaption("a longer caption");
  EXPECT_GT(form->Link->Width(), width);

  // The handler writes a different entry when the sender is not Link, so the text also proves
  // which object was passed on.
  form->Link->OnClick(form->Link);
  EXPECT_EQ(form->calls.back(), "LinkClick");
}

// Handlers for descriptions read onto a bare panel.
struct Handlers {
  void Click(TObject*) {}
  // The additional int makes this signature unusable for OnClick, which passes the sender alone.
  void ClickWithNumber(TObject*, int) {}
};

TEST(FormReader, RefusesDescriptionsThatDoNotFitTheForm) {
  Handlers handlers;
  TLabel* label = nullptr;
  TPanel* panel = nullptr;
  // One faulty description: publish fills a fresh section before the text is read, and fault is a
  // part of the message that must result.
  struct Case {
    const char* text;
    std::function<void(TPublishedSection&)> publish;
    const char* fault;
  };
  const Case cases[] = {
      {"object R: TPanel\n object L: TLabel\n  OnClick = ClickWithNumber\n end\nend",
       [&](TPublishedSection& p) {
         p.Method("ClickWithNumber", &handlers, &Handlers::ClickWithNumber);
       },
       "line 3: L.OnClick: the handler does not fit the event"},
      {"object R: TPanel\n object L: TLabel\n  OnClick = Gone\n end\nend",
       [&](TPublishedSection&) {}, "L.OnClick: the form publishes no handler Gone"},
      {"object R: TPanel\n object L: TLabel\n  OnWobble = Click\n end\nend",
       [&](TPublishedSection& p) { p.Method("Click", &handlers, &Handlers::Click); },
       "L.OnWobble: TLabel has no such event"},
      {"object R: TPanel\n object L: TLabel\n  Colour = clRed\n end\nend",
       [&](TPublishedSection&) {}, "L.Colour: TLabel has no such property"},
      {"object R: TPanel\n object L: TLabel\n  Left = 'ten'\n end\nend", [&](TPublishedSection&) {},
       "L.Left: a value of the wrong kind"},
      {"object R: TPanel\n object L: TLabel\n  Color = clPuce\n end\nend",
       [&](TPublishedSection&) {}, "L.Color: unknown colour clPuce"},
      {"object R: TPanel\n object L: TPanel\n end\nend",
       [&](TPublishedSection& p) { p.Field("L", label); }, "the field L is not a TPanel"},
      {"object R: TPanel\n object L: TLabel\n end\nend",
       [&](TPublishedSection& p) { p.Field("P", panel); },
       "no component for the published field P"},
      {"object R: TPanel\n object L: TGizmo\n end\nend", [&](TPublishedSection&) {},
       "class TGizmo is not registered"},
      {"object R: TForm9\nend", [&](TPublishedSection&) {},
       "the description is of TForm9, the form a TPanel"},
  };
  for (const Case& c : cases) {
    TPublishedSection published;
    c.publish(published);
    std::string fault = ReadFault(c.text, published);
    // Searching for a substring lets a case name the essential part of the message and leave out
    // what stands around it, such as the line number.
    EXPECT_NE(fault.find(c.fault), std::string::npos) << c.text << "\n gave: " << fault;
  }
}

TEST(FormReader, CreatesUndeclaredComponentsFromTheRegistry) {
  // With no published field for L, its class name is all the reader has to go by, so a factory for
  // TLabel must be registered before reading.
  RegisterComponentClass("TLabel", [](TComponent* owner) { return new TLabel(owner); });
  TPanel root(nullptr);
  TPublishedSection published;
  ReadComponents(
      root, published,
      ParseFormDescription("object R: TPanel\n object L: TLabel\n Caption = 'x'\n end\nend"));
  auto* label = dynamic_cast<TLabel*>(root.FindComponent("L"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Caption(), "x");
  EXPECT_EQ(label->Parent(), &root);
}

}  // namespace
}  // namespace vcl
