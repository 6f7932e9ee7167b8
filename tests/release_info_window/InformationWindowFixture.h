// The frame of the tests on the real information window: a window of the same class stands in
// for the installer window as the program's main window (in the program the information window
// is not the main one), and each test runs in a release folder of its own as the current
// directory, where it writes the information file; the window is freed after each test.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "Unit2.h"
#include "e2e/ReleaseFolder.h"

class InformationWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    static TForm2* mainWindow = nullptr;
    if (mainWindow == nullptr) vcl::Application->CreateForm(mainWindow);
  }
  void SetUp() override { currentDirectory_.emplace(folder.Path()); }
  void TearDown() override {
    if (Form2 != nullptr) Form2->Free();
    Form2 = nullptr;
    currentDirectory_.reset();
  }

  ReleaseFolder folder;

 private:
  std::optional<ScopedCurrentDirectory> currentDirectory_;
};
