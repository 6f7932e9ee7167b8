// A component owned by a form, with the double's archive "disk1.rar" as its archive and
// handlers that write OnError, OnComment, OnExtracting and OnExtract into the double's log.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "RARArc.h"
#include "UnrarDouble.h"

// A name may fill the field without a terminating zero, so the search for its end is bounded by
// the field's size; a 260-character name comes back whole.
inline std::string FileNameOf(const RARHeaderData& header) {
  return std::string(header.FileName, strnlen(header.FileName, sizeof header.FileName));
}

// Each handler also checks that the sender is the component itself. A test may replace single
// handlers afterwards, and the entries of a replaced handler then vanish from the log.
inline void RecordEvents(TRAR& rar) {
  using unrar_double::Record;
  rar.OnError = [&rar](vcl::TObject* sender, int error) {
    EXPECT_EQ(sender, &rar);
    Record("OnError " + std::to_string(error));
  };
  rar.OnComment = [&rar](vcl::TObject* sender, TComment comment) {
    EXPECT_EQ(sender, &rar);
    Record("OnComment " + std::to_string(comment.CmtSize) + " " + comment.CmtBuf);
  };
  rar.OnExtracting = [&rar](vcl::TObject* sender, RARHeaderData file) {
    EXPECT_EQ(sender, &rar);
    Record("OnExtracting " + FileNameOf(file));
  };
  rar.OnExtract = [&rar](vcl::TObject* sender, RARHeaderData file, bool result) {
    EXPECT_EQ(sender, &rar);
    Record("OnExtract " + FileNameOf(file) + (result ? " ok" : " failed"));
  };
}

class RarRunTest : public ::testing::Test {
 protected:
  // The double is reset before the component is created, so that nothing of an earlier test
  // remains. The handlers come last and record just what the runs do.
  void SetUp() override {
    unrar_double::Reset();
    rar_ = new TRAR(&form_);
    ASSERT_TRUE(rar_->LoadedDLL()) << "the scripted double should have been loaded";
    rar_->SetArchiveName("disk1.rar");
    rar_->SetTargetDir("/target");
    RecordEvents(*rar_);
  }

  static void Script(unrar_double::Archive archive, const std::string& name = "disk1.rar") {
    unrar_double::SetArchive(name, std::move(archive));
  }
  // Refers to the live log, which goes on growing over several runs until the double is reset.
  static const std::vector<std::string>& Log() { return unrar_double::Log(); }

  vcl::TComponent form_{nullptr};
  TRAR* rar_ = nullptr;  // owned by form_
};
