// The password request for selected encrypted files, and the run's carried answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RarRunFixture.h"

using ::testing::ElementsAre;
using unrar_double::Record;

// Adds a scripted password handler to the run fixture. Its requests go into the same log as the
// library calls, so the tests can check where a request falls between them.
class PasswordTest : public RarRunTest {
 protected:
  // Records each request with the text it starts from, and answers from `answers` in turn.
  void AnswerWith(std::vector<std::string> answers) {
    answers_ = std::move(answers);
    // The password comes by reference: on entry it holds the text the run carries, and what the
    // handler leaves there is the answer. The entry text is therefore recorded before it is
    // overwritten.
    rar_->OnReqPassword = [this](vcl::TObject* sender, RARHeaderData file, std::string& password) {
      EXPECT_EQ(sender, rar_);
      Record("OnReqPassword " + FileNameOf(file) + " from '" + password + "'");
      // at() throws when there are more requests than answers, so a surplus request cannot pass
      // unnoticed.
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
  // The file "b" is not encrypted and asks for nothing. The request for "c" starts from 'secret',
  // the answer given for "a", and its new answer reaches the library before the extraction.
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
  // No password entry stands between the request and the extraction: the request was made, but an
  // empty answer is not passed on.
  EXPECT_THAT(Log(),
              ElementsAre("open disk1.rar", "read a", "OnExtracting a", "OnReqPassword a from ''",
                          "extract a to /target", "OnExtract a ok", "read end 10", "close"));
}

TEST_F(PasswordTest, EachRunStartsWithAnEmptyPassword) {
  Script({.files = {{.name = "a", .flags = RHDF_ENCRYPTED}}});
  AnswerWith({"first", "second"});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_TRUE(rar_->Extract());
  // The log is not reset between the runs, so it holds both requests. Had the first answer been
  // kept, the second would read from 'first' and the count would be 1.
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
  // With no answers prepared, a request for the skipped file would already fail inside the
  // handler.
  AnswerWith({});
  EXPECT_TRUE(rar_->Extract());
  EXPECT_THAT(Log(), ::testing::Not(::testing::Contains(::testing::StartsWith("OnReqPassword"))));
}
