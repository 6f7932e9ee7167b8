// The committed sample module is what mkxm writes, and the library plays it.
#include <fstream>
#include <iterator>

#include "LibraryFixture.h"
#include "SampleSong.h"

namespace {

TEST(SampleModuleTest, TheCommittedModuleIsTheGeneratorsOutput) {
  std::ifstream in(SAMPLE_MODULE, std::ios::binary);
  ASSERT_TRUE(in) << SAMPLE_MODULE;
  const std::vector<std::uint8_t> committed{std::istreambuf_iterator<char>(in), {}};
  EXPECT_TRUE(committed == xm::Write(xm::SampleSong()))
      << "sample/install.xm is stale: regenerate it with mkxm";
}

class SampleModulePlayTest : public LibraryTest {};

TEST_F(SampleModulePlayTest, TheSampleModuleLoadsAndLoops) {
  const MIDASmodule module = MIDASloadModule(SAMPLE_MODULE);
  ASSERT_NE(module, 0u) << MIDASgetErrorMessage(MIDASgetLastError());
  EXPECT_NE(MIDASplayModule(module, 1), 0u);
  const xm::Song song = xm::SampleSong();
  EXPECT_GT(song.restartPosition, 0) << "the intro plays once";
  EXPECT_LT(song.restartPosition, static_cast<int>(song.orders.size()));
}

}  // namespace
