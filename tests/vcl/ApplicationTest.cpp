/*
 * Checks how forms are created and destroyed through the application object, and in what order
 * Halt takes them down. Forms come from CreateForm; a test then frees its form, hands it to a
 * unique_ptr or leaves it to Halt. Halt ends the process, so its tests run in a child process and
 * read the order of events from what the handlers print to stderr.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "TestForm.h"
#include "vcl/Forms.h"

namespace vcl {
namespace {

TEST(Application, TitleIsTheExecutablesNameUpToItsFirstStopCapitalised) {
  // This program is vcl_tests: no full stop, first letter raised.
  EXPECT_EQ(Application->Title(), "Vcl_tests");
}

TEST(Application, CreateFormSetsTheReferenceBeforeOnCreateRuns) {
  Application->CreateForm(TestFormReference);
  std::unique_ptr<TTestForm> owned(TestFormReference);
  EXPECT_TRUE(owned->referenceSetInCreate);
  EXPECT_EQ(owned->Owner(), Application);
  EXPECT_EQ(owned->calls.size(), 1u) << "OnCreate ran once";
  // The form dies with owned at the end of the test, so the global reference must not keep its
  // address.
  TestFormReference = nullptr;
}

TEST(Application, FreeRunsOnDestroyWhileTheFormIsWhole) {
  TTestForm* form = nullptr;
  Application->CreateForm(form);
  bool whole = false;
  form->OnDestroy = [&whole](TObject* sender) {
    // The cast succeeds only while the derived part exists; called from a base class destructor,
    // the handler would get null.
    whole = dynamic_cast<TTestForm*>(sender) != nullptr;
  };
  form->Free();
  EXPECT_TRUE(whole) << "the derived form still exists when its handler runs";
}

TEST(Application, HaltDestroysTheFormsLastCreatedFirstThenExitsWithTheCode) {
  EXPECT_EXIT(
      {
        TTestForm* first = nullptr;
        TTestForm* second = nullptr;
        Application->CreateForm(first);
        Application->CreateForm(second);
        first->Show();
        second->Show();
        first->OnDestroy = [first](TObject*) {
          std::cerr << "first destroyed, hidden=" << !first->Widget()->isVisible() << "\n";
        };
        second->OnDestroy = [](TObject*) { std::cerr << "second destroyed\n"; };
        AddExitProc([] { std::cerr << "exit procedure\n"; });
        Halt(0);
      },
      testing::ExitedWithCode(0), "second destroyed\nfirst destroyed, hidden=1\nexit procedure");
}

TEST(Application, HaltFromADestructionHandlerEndsWithoutStartingOver) {
  EXPECT_EXIT(
      {
        TTestForm* form = nullptr;
        Application->CreateForm(form);
        form->OnDestroy = [](TObject*) {
          // A second entry would print "destroying 2", which the $ at the end of the expected
          // pattern rejects.
          static int runs = 0;
          std::cerr << "destroying " << ++runs << "\n";
          Halt(0);
        };
        Halt(0);
      },
      testing::ExitedWithCode(0), "destroying 1\n$");
}

}  // namespace
}  // namespace vcl
