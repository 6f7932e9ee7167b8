// Creation, the published properties and events, and the error texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RarRunFixture.h"
#include "vcl/FormReader.h"

using ::testing::ElementsAre;
using unrar_double::Log;

// Covers what the component offers around a run: its error texts, its state after creation, the
// lists it owns, and the by-name access a form reader uses. Tests that script an archive go
// through unrar_double, whose archives and call log outlive a single test, so they call Reset
// before SetArchive. Each component gets a form as its owner, declared first, so that the form is
// still there when a component on the stack is destroyed.
TEST(ErrorText, EachCodeHasItsText) {
  // Besides the codes with a text of their own, the rows probe the gaps and edges: 9 just below
  // the first code, 21 and 23 between valid ones, 49 and 51 on both sides of 50. A lookup by range
  // instead of by exact code would return a neighbour's text there.
  const std::pair<int, const char*> table[] = {
      {10, "End of archive"},
      {11, "Not enough memory to initialize data structures"},
      {12, "CRC error, data damaged"},
      {13, "File is not valid RAR archive"},
      {14, "Unknown comment format"},
      {15, "File open error"},
      {16, "File create error"},
      {17, "File close error"},
      {18, "Read error"},
      {19, "Write error"},
      {20, "Buffer is too small for comment"},
      {22, "Missing password"},
      {24, "Wrong password"},
      {30, "Too many encryption keys"},
      {50, "UNRAR.dll not found"},
      {0, "Unknown error"},
      {9, "Unknown error"},
      {21, "Unknown error"},
      {23, "Unknown error"},
      {49, "Unknown error"},
      {51, "Unknown error"},
      {-1, "Unknown error"},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(TRAR::GetErrorText(code), text) << code;
}

TEST(Creation, StartsEmptyWithTheLibraryLoaded) {
  vcl::TComponent form(nullptr);
  TRAR rar(&form);
  EXPECT_TRUE(rar.LoadedDLL());
  EXPECT_EQ(rar.Owner(), &form);
  EXPECT_TRUE(rar.ArchiveName().empty());
  EXPECT_TRUE(rar.TargetDir().empty());
  EXPECT_TRUE(rar.FilesToExtract().Empty());
  EXPECT_TRUE(rar.FilesToTest().Empty());
  EXPECT_FALSE(rar.Stop());
  EXPECT_FALSE(rar.OnError || rar.OnExtract || rar.OnExtracting || rar.OnProcessData);
}

TEST(Creation, InDesignModeLoadsNothingAndLeavesTheTableToTheOthers) {
  unrar_double::Reset();
  unrar_double::SetArchive("disk1.rar", {.files = {{.name = "a.txt"}}});
  vcl::TComponent form(nullptr);
  TRAR running(&form);
  vcl::TComponent designed_form(nullptr);
  // The form is marked before the component is created on it, so the component is in design mode
  // from its first moment.
  designed_form.SetDesigning(true);
  TRAR designed(&designed_form);

  EXPECT_TRUE(designed.IsDesigning());
  EXPECT_FALSE(designed.LoadedDLL());
  int error = 0;
  designed.OnError = [&](vcl::TObject*, int code) { error = code; };
  designed.SetArchiveName("disk1.rar");
  EXPECT_FALSE(designed.Extract());
  EXPECT_EQ(error, kUnrarNotLoaded);
  // An empty log proves something here because `running` has the library loaded: a call made
  // through the shared table would have been recorded.
  EXPECT_TRUE(Log().empty());

  // The designed component did not clear the process-wide table that `running` filled.
  running.SetArchiveName("disk1.rar");
  EXPECT_TRUE(running.Extract());
  // "(null)" is the destination logged for a component whose TargetDir was never set, and 10 is
  // the end-of-archive code that finishes the reading.
  EXPECT_THAT(Log(), ElementsAre("open disk1.rar", "read a.txt", "extract a.txt to (null)",
                                 "read end 10", "close"));
}

TEST(Creation, TwoComponentsBothLoadAndOneOutlivesTheOther) {
  unrar_double::Reset();
  unrar_double::SetArchive("disk1.rar", {.files = {{.name = "a.txt"}}});
  vcl::TComponent form(nullptr);
  // Allocated on its own so that it can die before `second`. It is deleted while the form still
  // owns it, which counts on its leaving the form's list; otherwise the form would delete it
  // again.
  auto* first = new TRAR(&form);
  TRAR second(&form);
  EXPECT_TRUE(first->LoadedDLL());
  EXPECT_TRUE(second.LoadedDLL());
  delete first;
  second.SetArchiveName("disk1.rar");
  EXPECT_TRUE(second.Extract());
  EXPECT_THAT(Log(), ::testing::Contains("extract a.txt to (null)"));
}

TEST(FileLists, WritingCopiesTheLinesIntoTheComponentsOwnSortedList) {
  vcl::TComponent form(nullptr);
  TRAR rar(&form);
  vcl::TStringList given;
  // "B.TXT" and "b.txt" differ only in case, so the three lines become two: the first spelling is
  // kept, and "a.txt" sorts ahead of it although it was added later.
  for (const char* line : {"B.TXT", "a.txt", "b.txt"}) given.Add(line);

  // The addresses are taken before the writes, to show below that a setter fills the existing list
  // and does not put another in its place.
  vcl::TStringList* const own_extract = &rar.FilesToExtract();
  vcl::TStringList* const own_test = &rar.FilesToTest();
  rar.SetFilesToExtract(given);
  rar.SetFilesToTest(given);
  for (vcl::TStringList* list : {&rar.FilesToExtract(), &rar.FilesToTest()}) {
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Strings(0), "a.txt");
    EXPECT_EQ(list->Strings(1), "B.TXT");
  }
  EXPECT_EQ(&rar.FilesToExtract(), own_extract);
  EXPECT_EQ(&rar.FilesToTest(), own_test);
  // Emptying the source afterwards shows that the component holds copies of the lines.
  given.Clear();
  EXPECT_EQ(rar.FilesToExtract().Count(), 2);
}

TEST(FormReader, SetsThePublishedPropertiesByName) {
  vcl::TComponent form(nullptr);
  TRAR rar(&form);
  EXPECT_TRUE(rar.SetProperty("Name", std::string("RAR1")));
  EXPECT_TRUE(rar.SetProperty("ArchiveName", std::string("disk1.rar")));
  EXPECT_TRUE(rar.SetProperty("TargetDir", std::string("/opt/release")));
  EXPECT_TRUE(rar.SetProperty("Stop", true));
  // The result tells whether the value was taken: a property that cannot be written and an unknown
  // name both give false, and LoadedDLL keeps its value.
  EXPECT_FALSE(rar.SetProperty("LoadedDLL", false));
  EXPECT_FALSE(rar.SetProperty("Colour", std::string("red")));
  EXPECT_EQ(rar.Name(), "RAR1");
  EXPECT_EQ(rar.ArchiveName(), "disk1.rar");
  EXPECT_EQ(rar.TargetDir(), "/opt/release");
  EXPECT_TRUE(rar.Stop());
  EXPECT_TRUE(rar.LoadedDLL());
}

TEST(FormReader, BindsEachEventByNameToAHandlerOfItsExactType) {
  vcl::TComponent form(nullptr);
  TRAR rar(&form);
  std::string calls;
  // The handler is converted to its event type before the call, because std::any remembers the
  // exact type put into it. A bare lambda would arrive as its closure type and fail the cast.
  EXPECT_TRUE(rar.BindEvent("OnError", TErrorProc([&](vcl::TObject*, int) { calls += "e"; })));
  EXPECT_TRUE(rar.BindEvent(
      "OnExtracting", TFileBeingExtracted([&](vcl::TObject*, RARHeaderData) { calls += "b"; })));
  EXPECT_TRUE(rar.BindEvent(
      "OnExtract", TFileExtracted([&](vcl::TObject*, RARHeaderData, bool) { calls += "x"; })));
  rar.OnError(&rar, 13);
  rar.OnExtracting(&rar, {});
  rar.OnExtract(&rar, {}, true);
  // Each handler adds its own letter, so the order "ebx" shows that every name reached its own
  // event.
  EXPECT_EQ(calls, "ebx");

  const std::pair<const char*, std::any> others[] = {
      {"OnProcessData",
       TProcessDataProcN([](vcl::TObject*, unsigned char*, int, int) { return 1; })},
      {"OnVolumeChange", TChangeVolProcN([](vcl::TObject*, char*, int) { return 1; })},
      {"OnComment", TCommentProc([](vcl::TObject*, TComment) {})},
      {"OnListFile", TListFileProc([](vcl::TObject*, RARHeaderData) {})},
      {"OnTesting", TFileBeingTested([](vcl::TObject*, RARHeaderData) {})},
      {"OnTested", TFileTested([](vcl::TObject*, RARHeaderData, bool) {})},
      {"OnReqPassword", TReqPassword([](vcl::TObject*, RARHeaderData, std::string&) {})},
  };
  for (const auto& [name, handler] : others) EXPECT_TRUE(rar.BindEvent(name, handler)) << name;
  EXPECT_TRUE(rar.OnProcessData && rar.OnVolumeChange && rar.OnComment && rar.OnListFile &&
              rar.OnTesting && rar.OnTested && rar.OnReqPassword);

  // A known event with a handler of another type throws, whereas an unknown event name is only
  // reported as false.
  EXPECT_THROW(rar.BindEvent("OnError", TFileExtracted([](vcl::TObject*, RARHeaderData, bool) {})),
               std::bad_any_cast);
  EXPECT_FALSE(rar.BindEvent("OnClick", TErrorProc([](vcl::TObject*, int) {})));
}

namespace {

// A window that publishes one error handler and no field for its RAR component.
class HostForm : public vcl::TComponent {
 public:
  HostForm() : vcl::TComponent(nullptr) {
    // The name given here is the text that a description writes after "OnError =", so the two must
    // match.
    published_.Method("RAR1Error", this, &HostForm::RAR1Error);
  }
  void Read(std::string_view description) {
    vcl::ReadComponents(*this, published_, vcl::ParseFormDescription(description));
  }
  void RAR1Error(vcl::TObject* Sender, int Error) { errors.emplace_back(Sender, Error); }

  std::vector<std::pair<vcl::TObject*, int>> errors;

 private:
  vcl::TPublishedSection published_;
};

}  // namespace

TEST(FormReader, ReadsARegisteredTRARFromAFormDescription) {
  HostForm form;
  form.Read(
      "object Form1: HostForm\n"
      "  object RAR1: TRAR\n"
      "    ArchiveName = 'disk1.rar'\n"
      "    Stop = True\n"
      "    OnError = RAR1Error\n"
      "  end\n"
      "end\n");
  // The reader created the component, so the test reaches it by name through the form; the cast
  // also checks its class.
  auto* rar = dynamic_cast<TRAR*>(form.FindComponent("RAR1"));
  ASSERT_NE(rar, nullptr);
  EXPECT_EQ(rar->ArchiveName(), "disk1.rar");
  EXPECT_TRUE(rar->Stop());
  // An empty archive name makes the run fail, which fires the handler bound by the description,
  // with the component as sender.
  rar->SetArchiveName("");
  EXPECT_FALSE(rar->Extract());
  EXPECT_THAT(form.errors, ElementsAre(std::pair<vcl::TObject*, int>(rar, ERAR_BAD_ARCHIVE)));
}
