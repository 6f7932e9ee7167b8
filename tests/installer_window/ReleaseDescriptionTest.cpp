/*
 * Builds description files as byte strings, runs ReadReleaseDescription on them and compares the
 * title, description lines and archive name that come back. File composes the bytes, Read parses
 * them and gathers the results in an Outcome, and Slots turns a plain list into the type the
 * parser fills. Two tables hold inputs that must parse and inputs that must be refused. The last
 * two tests use very long lines and large inputs, the final one through real files with a time
 * limit.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "ReleaseDescription.h"
#include "e2e/ReleaseFolder.h"

namespace {

struct Outcome {
  bool ok = false;
  std::string title;
  TDescriptionLines lines;
  std::string archive;
};

// Takes the file by value because parsing reads from it; a caller that opened one itself moves it
// in.
Outcome Read(vcl::TTextFile file) {
  Outcome outcome;
  outcome.ok = ReadReleaseDescription(file, outcome.title, outcome.lines, outcome.archive);
  return outcome;
}

Outcome Read(const std::string& bytes) { return Read(vcl::TTextFile::FromMemory(bytes)); }

// Counts from 1, so ("d", 3) gives d1, d2, d3, and a dropped or shifted line shows by its number.
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(stem + std::to_string(i));
  return lines;
}

// Ends every line with lineEnd, the last one too, so a case that needs an unterminated last line
// appends it to the result. The [FILENAME] marker is not added here: it comes in `rest`, which
// lets a case omit it or put look-alikes before it.
std::string File(const std::string& title, const std::vector<std::string>& description,
                 const std::vector<std::string>& rest, const std::string& lineEnd = "\r\n") {
  std::string text = "[TITLE]" + lineEnd + title + lineEnd + "[DESCRIPTION]" + lineEnd;
  for (const std::string& line : description) text += line + lineEnd;
  for (const std::string& line : rest) text += line + lineEnd;
  return text;
}

// Slots without a line keep their initial value, and lines beyond the last slot are left out.
TDescriptionLines Slots(std::vector<std::string> lines) {
  TDescriptionLines slots;
  for (std::size_t i = 0; i < lines.size() && i < slots.size(); ++i) slots[i] = lines[i];
  return slots;
}

TEST(ReleaseDescription, WellFormedFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string title;
    TDescriptionLines lines;
    std::string archive;
  };
  const std::string marker = "[FILENAME]";
  // Only a whole line equal to the marker ends the description; one in another case or with an
  // extra space is text. Lines past the tenth are dropped, yet the search for the marker goes on
  // through them: of d1 to d12, d11 and d12 vanish and x.rar is still found. CR ends a line even
  // without LF, while LF alone does not.
  const Case cases[] = {
      {"the worked example",
       File("Example Tool 2.1", {"A small example tool.", "", "Ships on two volumes."},
            {marker, "disk1.rar"}),
       "Example Tool 2.1", Slots({"A small example tool.", "", "Ships on two volumes."}),
       "disk1.rar"},
      {"no description", File("T", {}, {marker, "a.rar"}), "T", Slots({}), "a.rar"},
      {"three lines", File("T", Numbered("d", 3), {marker, "disk1.rar"}), "T",
       Slots(Numbered("d", 3)), "disk1.rar"},
      {"nine lines", File("T", Numbered("d", 9), {marker, "n.rar"}), "T", Slots(Numbered("d", 9)),
       "n.rar"},
      {"ten lines", File("T", Numbered("d", 10), {marker, "ten.rar"}), "T",
       Slots(Numbered("d", 10)), "ten.rar"},
      {"twelve lines: two dropped", File("T", Numbered("d", 12), {marker, "x.rar"}), "T",
       Slots(Numbered("d", 10)), "x.rar"},
      {"markers that differ are text",
       File("T", {"[filename]", "[FILENAME] ", " [FILENAME]", "[TITLE]", "[DESCRIPTION]"},
            {marker, "m.rar"}),
       "T", Slots({"[filename]", "[FILENAME] ", " [FILENAME]", "[TITLE]", "[DESCRIPTION]"}),
       "m.rar"},
      {"look-alikes among the dropped lines are text",
       File("T", Numbered("d", 10), {"[FILENAME] ", "[filename]", "not.rar", marker, "s.rar"}), "T",
       Slots(Numbered("d", 10)), "s.rar"},
      {"lone CR line ends", File("T", {"one", "two"}, {marker, "cr.rar"}, "\r"), "T",
       Slots({"one", "two"}), "cr.rar"},
      {"a line feed inside a line is kept", File("T\nstill title", {"a\nb"}, {marker, "lf.rar"}),
       "T\nstill title", Slots({"a\nb"}), "lf.rar"},
      {"ends right after the marker", File("T", {"d"}, {marker}), "T", Slots({"d"}), ""},
      {"no line end at the very end", File("T", {"d"}, {marker}) + "last.rar", "T", Slots({"d"}),
       "last.rar"},
      {"Ctrl-Z ends the name",
       File("T", {}, {marker}) + "a.rar\x1A"
                                 "junk",
       "T", Slots({}), "a.rar"},
      {"lines after the name change nothing",
       File("T", {"d"}, {marker, "a.rar", "[FILENAME]", "b.rar"}), "T", Slots({"d"}), "a.rar"},
      {"texts are not trimmed", File("  T  ", {" d "}, {marker, " a.rar "}), "  T  ",
       Slots({" d "}), " a.rar "},
  };
  for (const Case& c : cases) {
    Outcome outcome = Read(c.bytes);
    EXPECT_TRUE(outcome.ok) << c.name;
    EXPECT_EQ(outcome.title, c.title) << c.name;
    EXPECT_EQ(outcome.lines, c.lines) << c.name;
    EXPECT_EQ(outcome.archive, c.archive) << c.name;
  }
}

TEST(ReleaseDescription, MalformedFiles) {
  const std::string marker = "[FILENAME]";
  // Only the return value counts here. With LF alone the whole file is one line, so the first line
  // is not [TITLE]; a byte-order mark spoils the first line too. With fourteen lines and no
  // marker, the search beyond the ten slots runs into the end of the file.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"byte-order mark", "\xEF\xBB\xBF" + File("T", {}, {marker, "a.rar"})},
      {"LF-only: one line", File("T", {"d"}, {marker, "a.rar"}, "\n")},
      {"title marker in lower case", "[title]\r\nT\r\n[DESCRIPTION]\r\n[FILENAME]\r\na\r\n"},
      {"title marker with a space", "[TITLE] \r\nT\r\n[DESCRIPTION]\r\n[FILENAME]\r\na\r\n"},
      {"no description marker", "[TITLE]\r\nT\r\n[FILENAME]\r\na.rar\r\n"},
      {"Ctrl-Z before line 3", "[TITLE]\r\nT\x1A\r\n[DESCRIPTION]\r\n"},
      {"ends before the marker", File("T", {"d1", "d2"}, {})},
      {"ten lines, then the end", File("T", Numbered("d", 14), {})},
      {"Ctrl-Z hides the marker", File("T", {"d\x1A"}, {marker, "a.rar"})},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(Read(bytes).ok) << name;
}

// Lines of 1,048,576 characters show that no fixed buffer cuts a line short.
TEST(ReleaseDescription, AMegabyteLineArrivesWhole) {
  std::string title(1 << 20, 'T');
  Outcome outcome = Read(File(title, {std::string(1 << 20, 'd')}, {"[FILENAME]", "a.rar"}));
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.title, title);
  EXPECT_EQ(outcome.lines[0].size(), 1u << 20);
  EXPECT_EQ(outcome.archive, "a.rar");
}

TEST(ReleaseDescription, HostileFilesEndQuickly) {
  ReleaseFolder folder;
  // The fixed seed gives the same noise on every run.
  std::mt19937 random(7);
  std::string noise(1 << 20, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  std::string huge(100u << 20, 'x');  // 100 MB without a line end
  for (const auto& [name, bytes] : {std::pair{"random.ini", noise}, std::pair{"huge.ini", huge}}) {
    vcl::TTextFile file;
    ASSERT_TRUE(file.Open(folder.Write(name, bytes).string()));
    // The clock starts once the file is written and open, so that only parsing is timed.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Read(std::move(file)).ok) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
  }
}

}  // namespace
