// The password request for selected encrypted files, and the run's carried answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RarRunFixture.h"

using ::testing::ElementsAre;
using unrar_double::Record;

// Runs the component on scripted archives and compares one log in which library calls and events
// are interleaved, so that their order is checked as well as their content. A test scripts the
// archive, sets the replies with AnswerWith and then calls Extract. The handler receives the run's
// current password by reference, logs it and overwrites it with the next reply. Requests come
// either for a file, after its OnExtracting, or for encrypted headers, before any file name is
// known.
class PasswordTest : public RarRunTest {
 protected:
  // Records each request with the text it starts from, and answers from `answers` in turn.
  void AnswerWith(std::vector<std::string> answers) {
    answers_ = std::move(answers);
    // Starting over lets one test give a fresh list for a second run.
    next_answer_ = 0;
    rar_->OnReqPassword = [this](vcl::TObject* sender, RARHeaderData file, std::string& password) {
      EXPECT_EQ(sender, rar_);
      const int wrong = rar_->WrongPasswords();
      // A request for the headers has an empty file name, so its line shows two spaces before
      // "from" and ends with the archive's name. The count of wrong answers is added only above
      // zero.
      Record("OnReqPassword " + FileNameOf(file) + " from '" + password + "'" +
             (wrong > 0 ? " wrong " + std::to_string(wrong) : "") +
             (file.FileName[0] == '\0' ? std::string(" in ") + file.ArcName : ""));
      // at() throws when there are more requests than replies, so an unexpected request cannot
      // pass unnoticed.
      password = answers_.at(next_answer_++);
    };
  }

 private:
  std::vector<std::string> answers_;
  std::size_t next_answer_ = 0;
};

TEST_F(PasswordTest, RequestComesBetweenTheEventAndTheExtractionAndCarriesItsAnswer) {
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED},
                    {.name = "b"},
                    {.name = "c", .flags = RHDF_ENCRYPTED | RHDF_SOLID}}});
  AnswerWith({"secret", "secret2"});
  EXPECT_TRUE(rar_->Extract());
  // The unencrypted "b" brings neither a request nor a password call and leaves the carried answer
  // alone: "c" starts from 'secret', and its reply replaces that before its own extraction.
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "read a", "OnExtracting a", "OnReqPassword a from ''",
                          "password secret", "extract a to /target", "OnExtract a ok", "read b",
                          "OnExtracting b", "extract b to /target", "OnExtract b ok", "read c",
                          "OnExtracting c", "OnReqPassword c from 'secret'", "password secret2",
                          "extract c to /target", "OnExtract c ok", "read end 10", "close"));
}

TEST_F(PasswordTest, EmptyAnswerHandsTheLibraryNothing) {
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED}}});
  AnswerWith({""});
  EXPECT_TRUE(rar_->Extract());
  // No "password" line appears, yet the extraction is still tried.
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "read a", "OnExtracting a", "OnReqPassword a from ''",
                          "extract a to /target", "OnExtract a ok", "read end 10", "close"));
}

TEST_F(PasswordTest, EachRunStartsWithAnEmptyPassword) {
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED}}});
  AnswerWith({"first", "second"});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_TRUE(rar_->Extract());
  // A password kept from the first run would make the second request start from 'first', and the
  // count would be 1.
  EXPECT_EQ(std::count(Log().begin(), Log().end(), "OnReqPassword a from ''"), 2);
}

TEST_F(PasswordTest, WithoutAHandlerAnEncryptedFileIsProcessedLikeAnyOther) {
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED}}});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "extract a to /target", "OnExtract a ok", "read end 10", "close"));
}

TEST_F(PasswordTest, SkippedEncryptedFileAsksForNothing) {
  rar_->FilesToExtract().Add("b");
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED}, {.name = "b"}}});
  // With no replies at all, a request for the skipped "a" would throw.
  AnswerWith({});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ::testing::Not(::testing::Contains(::testing::StartsWith("OnReqPassword"))));
}

TEST_F(PasswordTest, EncryptedHeadersAskBeforeTheFirstNameAndReadTheSameHeaderAgain) {
  // The scripted code applies to the first read only, so the read after the answer succeeds. A
  // missing password is not a wrong answer, which is why the request for "a" carries the answer
  // but no count.
  Script({.first_read_codes = {ERAR_MISSING_PASSWORD},
          .files = {{.name = "a", .flags = RHDF_ENCRYPTED}}});
  AnswerWith({"secret", "secret"});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(
      Log(), ElementsAre("open disk1.rar", "read fails 22", "OnReqPassword  from '' in disk1.rar",
                         "password secret", "read a", "OnExtracting a",
                         "OnReqPassword a from 'secret'", "password secret", "extract a to /target",
                         "OnExtract a ok", "read end 10", "close"));
}

TEST_F(PasswordTest, AWrongAnswerIsAskedAgainFromItselfForTheSameFile) {
  // Only the first extraction is refused. The retry repeats the request and the extraction but not
  // OnExtracting, and OnExtract fires once, with the final result.
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED, .first_codes = {ERAR_BAD_PASSWORD}}}});
  AnswerWith({"typo", "right"});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "OnReqPassword a from ''", "password typo", "extract a to /target",
                                 "OnReqPassword a from 'typo' wrong 1", "password right",
                                 "extract a to /target", "OnExtract a ok", "read end 10", "close"));
}

// Three answers in all, for a file or the headers; then the wrong password is the error.
TEST_F(PasswordTest, AThirdWrongAnswerEndsTheRunWithTheLibrarysCode) {
  Script({.files = {{.name = "a",
                     .flags = RHDF_ENCRYPTED,
                     .first_codes = {ERAR_BAD_PASSWORD, ERAR_BAD_PASSWORD, ERAR_BAD_PASSWORD}},
                    {.name = "b"}}});
  AnswerWith({"one", "two", "three"});
  EXPECT_FALSE(rar_->Extract());
  // After the third refusal the file fails and the run ends, so "b" is never read.
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "OnReqPassword a from ''", "password one", "extract a to /target",
                                 "OnReqPassword a from 'one' wrong 1", "password two",
                                 "extract a to /target", "OnReqPassword a from 'two' wrong 2",
                                 "password three", "extract a to /target", "OnExtract a failed",
                                 "OnError 24", "close"));

  // Clears the log of the first half, so that the next comparison starts at "open" again.
  unrar_double::Reset();
  // Four codes make three requests: the first read has had no answer to refuse, and each of the
  // other three refuses one. Extract still returns true, since no file has failed.
  Script({.first_read_codes = {ERAR_MISSING_PASSWORD, ERAR_BAD_PASSWORD, ERAR_BAD_PASSWORD,
                               ERAR_BAD_PASSWORD},
          .files = {{.name = "a"}}});
  AnswerWith({"one", "two", "three"});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(
      Log(),
      ElementsAre("open disk1.rar", "read fails 22", "OnReqPassword  from '' in disk1.rar",
                  "password one", "read fails 24", "OnReqPassword  from 'one' wrong 1 in disk1.rar",
                  "password two", "read fails 24", "OnReqPassword  from 'two' wrong 2 in disk1.rar",
                  "password three", "read fails 24", "OnError 24", "close"));
}

TEST_F(PasswordTest, AnEmptyAnswerGivesUpWithTheLibrarysCode) {
  // The reported code is that of the last failure: 22 here, where no password was tried, and 24
  // below, where "typo" was refused. Below, the empty answer also stops a second extraction.
  Script({.first_read_codes = {ERAR_MISSING_PASSWORD}, .files = {{.name = "a"}}});
  AnswerWith({""});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read fails 22",
                                 "OnReqPassword  from '' in disk1.rar", "OnError 22", "close"));

  unrar_double::Reset();
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED, .first_codes = {ERAR_BAD_PASSWORD}}}});
  AnswerWith({"typo", ""});
  EXPECT_FALSE(rar_->Extract());
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a", "OnExtracting a",
                                 "OnReqPassword a from ''", "password typo", "extract a to /target",
                                 "OnReqPassword a from 'typo' wrong 1", "OnExtract a failed",
                                 "OnError 24", "close"));
}
