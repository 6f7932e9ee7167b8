/*
 * Checks the two text rules that keep entries inside the destination: how an archive name becomes
 * path components, and whether a link target stays inside, given only strings and a depth.
 */
#include <gtest/gtest.h>

#include "extract/EntryPath.h"

namespace unrar {
namespace {

using Components = std::vector<std::string>;

// Both separators count, and ".." removes the component before it, so "a/../b" leaves just "b".
TEST(EntryPathTest, KeepsNamesInsideTheDestination) {
  EXPECT_EQ(EntryPathComponents("a/b/c.txt"), (Components{"a", "b", "c.txt"}));
  EXPECT_EQ(EntryPathComponents("a\\b\\c.txt"), (Components{"a", "b", "c.txt"}));
  EXPECT_EQ(EntryPathComponents("./a//b/"), (Components{"a", "b"}));
  EXPECT_EQ(EntryPathComponents("a/../b"), (Components{"b"}));
}

// "a/../../x" steps in once and out twice. The last four names leave no component to write to.
TEST(EntryPathTest, RefusesNamesThatLeaveIt) {
  for (const char* name :
       {"../x", "..\\x", "/abs", "\\abs", "a/../../x", "a\\..\\..\\x", "..", "", ".", "/"}) {
    EXPECT_EQ(EntryPathComponents(name), std::nullopt) << name;
  }
}

// The number is how many folders deep the link lies: one ".." is fine at depth 1, two are not.
TEST(EntryPathTest, AcceptsOnlyLinkTargetsThatStayInside) {
  EXPECT_TRUE(LinkTargetStaysInside("file.txt", 0));
  EXPECT_TRUE(LinkTargetStaysInside("sub/file.txt", 0));
  EXPECT_TRUE(LinkTargetStaysInside("../README", 1));
  EXPECT_TRUE(LinkTargetStaysInside("..\\..\\x", 2));
  EXPECT_FALSE(LinkTargetStaysInside("..", 0));
  EXPECT_FALSE(LinkTargetStaysInside("../../x", 1));
  EXPECT_FALSE(LinkTargetStaysInside("/etc/passwd", 3));
  EXPECT_FALSE(LinkTargetStaysInside("\\etc\\passwd", 3));
  EXPECT_FALSE(LinkTargetStaysInside("", 0));
  // "a/.." leaves the folder if "a" is itself a link to "."; named steps come last.
  EXPECT_FALSE(LinkTargetStaysInside("a/../b", 1));
}

}  // namespace
}  // namespace unrar
