// The installer window's tests start the program's two windows in a release folder of their
// own, as the main block does, and destroy them as the way out does.
#pragma once

#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "RecordingMusic.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unprivileged.h"
#include "e2e/ReleaseFolder.h"

inline const std::string kSampleIni =
    CrLfLines({"[TITLE]", "Sample Release 2.0", "[DESCRIPTION]", "First line", "", "Third line",
               "[FILENAME]", "sample.rar"});

class InstallerWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // A death test's process ends in the way out, which skips the test's own end.
    static const bool folderRemovedOnTheWayOut = (vcl::AddExitProc([] {
                                                    RegainRootRights();
                                                    ReleaseFolder::RemoveLiveFolders();
                                                  }),
                                                  true);
    (void)folderRemovedOnTheWayOut;
    currentDirectory_.emplace(folder.Path());
    MusicCalls().clear();
    // A fresh process: the unit's values are empty.
    ReleaseTitle.clear();
    DescriptionLines = {};
    ArchiveFileName.clear();
  }

  void TearDown() override {
    if (Form2 != nullptr) Form2->Free();
    Form2 = nullptr;
    if (Form1 != nullptr) Form1->Free();
    Form1 = nullptr;
    currentDirectory_.reset();
  }

  // The main block's steps before the loop: both windows created, then the main one shown.
  void StartUp(const std::string& ini) {
    folder.Write("install.ini", ini);
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
    Form1->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form1->Widget()));
  }

  // The eleven text rows' captions, Label5 first.
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    for (vcl::TLabel* label :
         {Form1->Label5, Form1->Label6, Form1->Label7, Form1->Label8, Form1->Label9, Form1->Label10,
          Form1->Label11, Form1->Label12, Form1->Label13, Form1->Label14, Form1->Label15})
      rows.push_back(label->Caption());
    return rows;
  }

  ReleaseFolder folder;

 private:
  std::optional<ScopedCurrentDirectory> currentDirectory_;
};
