/*
 * Checks how the name of the following volume is derived from the current one, with one
 * parameterised test over a table of name pairs in both namings.
 */
#include <gtest/gtest.h>

#include "archive/VolumeNames.h"

namespace unrar {
namespace {

struct NameCase {
  const char* current;
  VolumeNaming naming;
  const char* next;
};

class VolumeNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(VolumeNamesTest, GivesTheFollowingVolume) {
  EXPECT_EQ(NextVolumeName(GetParam().current, GetParam().naming), GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(
    BothNamings, VolumeNamesTest,
    testing::Values(NameCase{"disk1.rar", VolumeNaming::Old, "disk1.r00"},
                    NameCase{"dir/disk1.r00", VolumeNaming::Old, "dir/disk1.r01"},
                    NameCase{"disk1.r09", VolumeNaming::Old, "disk1.r10"},
                    NameCase{"disk1.r99", VolumeNaming::Old, "disk1.s00"},
                    NameCase{"DISK1.RAR", VolumeNaming::Old, "DISK1.R00"},
                    NameCase{"setup.exe", VolumeNaming::Old, "setup.r00"},
                    NameCase{"a.part1.rar", VolumeNaming::New, "a.part2.rar"},
                    NameCase{"a.part9.rar", VolumeNaming::New, "a.part10.rar"},
                    NameCase{"a.part09.rar", VolumeNaming::New, "a.part10.rar"},
                    NameCase{"a.part001.rar", VolumeNaming::New, "a.part002.rar"},
                    NameCase{"a.part099.rar", VolumeNaming::New, "a.part100.rar"},
                    NameCase{"v2.0/a.part1.rar", VolumeNaming::New, "v2.0/a.part2.rar"},
                    NameCase{"a.part1.exe", VolumeNaming::New, "a.part2.rar"}));

}  // namespace
}  // namespace unrar
