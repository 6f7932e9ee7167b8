// Loading: good modules load; every kind of broken file is refused with its own message
// before the player could play it as silence.
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "DiskCapture.h"
#include "LibraryFixture.h"
#include "TempDir.h"
#include "XmWriter.h"

namespace {

// Offsets in the one-channel loud square module, as the writer lays it out.
constexpr std::size_t kSongHeaderEnd = 60 + 276;
// A pattern header of 9 bytes and 4 bytes of packed notes: 336 + 13 = 349.
constexpr std::size_t kPatternsEnd = kSongHeaderEnd + 9 + 4;
// The instrument header takes 263 bytes, so it ends at 349 + 263 = 612.
constexpr std::size_t kInstrumentHeaderEnd = kPatternsEnd + 263;
// One sample header of 40 bytes ends at 652, where the sample data begins.
constexpr std::size_t kSampleHeadersEnd = kInstrumentHeaderEnd + 40;

std::vector<std::uint8_t> SquareModule() { return xm::Write(xm::LoudSquareSong()); }

// The size must not exceed that of the input, because resize would then append zeros instead of
// cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Overwrites bytes in place, so the length and the offsets of all other fields stay as they were.
// The values must fit between the offset and the end, as nothing here checks that.
std::vector<std::uint8_t> Patched(std::size_t offset, std::vector<std::uint8_t> values) {
  std::vector<std::uint8_t> bytes = SquareModule();
  std::copy(values.begin(), values.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return bytes;
}

class LoadModuleTest : public LibraryTest {
 protected:
  // Loads `bytes` as "install.xm"; returns the handle, or 0 with the error code in `error`.
  MIDASmodule Load(const std::vector<std::uint8_t>& bytes, int32_t& error) {
    const MIDASmodule module = MIDASloadModule(dir_.Write("install.xm", bytes).c_str());
    // A successful load does not reset the library's last error, so it is read only after a
    // failure. Otherwise an earlier case's code would be reported for a good module.
    error = module == 0 ? MIDASgetLastError() : MIDAS_OK;
    return module;
  }

  TempDir dir_;
};

TEST_F(LoadModuleTest, WrittenModulesLoadAlsoWithBytesAfterTheLastSample) {
  // A file may be longer than its contents need: 100 stray bytes at the end are no fault.
  std::vector<std::uint8_t> padded = SquareModule();
  padded.insert(padded.end(), 100, 0xEE);
  for (const auto& bytes : {SquareModule(), xm::Write(xm::LoudSquareSong(8)), padded}) {
    int32_t error = MIDAS_OK;
    const MIDASmodule module = Load(bytes, error);
    EXPECT_NE(module, 0u) << MIDASgetErrorMessage(error);
    EXPECT_TRUE(MIDASfreeModule(module));
  }
}

struct BrokenModule {
  const char* what;
  std::vector<std::uint8_t> bytes;
  int32_t error;
  const char* message;
};

TEST_F(LoadModuleTest, BrokenModulesAreRefusedWithTheirFault) {
  const std::string text = "[TITLE]\r\nNot a module\r\n";
  // The cuts end inside one section each: kSongHeaderEnd + 11 is 347, two bytes into the four of
  // packed notes. The patches hit single fields, stored low byte first: 0x2C, 0x01 at offset 70
  // reads as 0x012C, which is 300 patterns, and 0, 0, 0, 0x40 makes the sample length 0x40000000,
  // far beyond the end of the file.
  const BrokenModule cases[] = {
      {"empty", {}, MIDAS_ERR_NOT_XM, "Not a valid module: not an XM module"},
      {"text",
       {text.begin(), text.end()},
       MIDAS_ERR_NOT_XM,
       "Not a valid module: not an XM module"},
      {"magic only", Cut(SquareModule(), 17), MIDAS_ERR_XM_HEADER_TRUNCATED,
       "Not a valid module: truncated header"},
      {"cut in the song header", Cut(SquareModule(), 100), MIDAS_ERR_XM_HEADER_TRUNCATED,
       "Not a valid module: truncated header"},
      {"cut in the pattern data", Cut(SquareModule(), kSongHeaderEnd + 11),
       MIDAS_ERR_XM_PATTERNS_TRUNCATED, "Not a valid module: truncated pattern data"},
      {"cut in the instrument header", Cut(SquareModule(), kPatternsEnd + 100),
       MIDAS_ERR_XM_INSTRUMENTS_TRUNCATED, "Not a valid module: truncated instrument data"},
      {"cut in the sample header", Cut(SquareModule(), kInstrumentHeaderEnd + 20),
       MIDAS_ERR_XM_INSTRUMENTS_TRUNCATED, "Not a valid module: truncated instrument data"},
      {"cut in the sample data", Cut(SquareModule(), kSampleHeadersEnd + 50),
       MIDAS_ERR_XM_SAMPLES_TRUNCATED, "Not a valid module: truncated sample data"},
      {"300 patterns", Patched(70, {0x2C, 0x01}), MIDAS_ERR_XM_HEADER_RANGE,
       "Not a valid module: header values out of range"},
      {"no channels", Patched(68, {0, 0}), MIDAS_ERR_XM_HEADER_RANGE,
       "Not a valid module: header values out of range"},
      {"empty order list", Patched(64, {0, 0}), MIDAS_ERR_XM_HEADER_RANGE,
       "Not a valid module: header values out of range"},
      {"version 1.03", Patched(58, {0x03, 0x01}), MIDAS_ERR_XM_VERSION,
       "Not a valid module: unsupported XM version"},
      {"packed pattern type 1", Patched(kSongHeaderEnd + 4, {1}), MIDAS_ERR_XM_PATTERN_DAMAGED,
       "Not a valid module: damaged pattern header"},
      {"pattern of 0 rows", Patched(kSongHeaderEnd + 5, {0, 0}), MIDAS_ERR_XM_PATTERN_DAMAGED,
       "Not a valid module: damaged pattern header"},
      {"sample header size 0", Patched(kPatternsEnd + 29, {0, 0, 0, 0}),
       MIDAS_ERR_XM_INSTRUMENT_DAMAGED, "Not a valid module: damaged instrument header"},
      {"sample longer than the file", Patched(kInstrumentHeaderEnd, {0, 0, 0, 0x40}),
       MIDAS_ERR_XM_SAMPLES_TRUNCATED, "Not a valid module: truncated sample data"},
  };
  for (const BrokenModule& broken : cases) {
    SCOPED_TRACE(broken.what);
    int32_t error = MIDAS_OK;
    EXPECT_EQ(Load(broken.bytes, error), 0u);
    EXPECT_EQ(error, broken.error);
    EXPECT_STREQ(MIDASgetErrorMessage(error), broken.message);
  }
}

TEST_F(LoadModuleTest, EveryTruncationOfAModuleIsRefused) {
  const std::vector<std::uint8_t> whole = SquareModule();
  // Runs from the empty file to one missing just its last byte. The full size is left out because
  // that module loads.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    int32_t error = MIDAS_OK;
    ASSERT_EQ(Load(Cut(whole, size), error), 0u) << "cut to " << size << " bytes";
    // The refusal has to come from one of the library's more specific checks, not as a general
    // rejection. The assertion above must stop the test first, since a module that loaded would
    // leave MIDAS_OK here and pass.
    EXPECT_NE(error, MIDAS_ERR_MODULE_REJECTED) << "cut to " << size << " bytes";
  }
}

// Rendering what the check lets through, fast, on the disk driver.
class DamagedModuleTest : public LoadModuleTest {
 protected:
  // As a member it is constructed before SetUp initialises the library and destroyed after
  // TearDown closes it. The driver is chosen at initialisation, so a capture made inside a test
  // would come too late.
  DiskCapture capture_;
};

TEST_F(DamagedModuleTest, RandomlyDamagedHeadersAreRefusedOrPlayable) {
  const std::vector<std::uint8_t> whole = xm::Write(xm::LoudSquareSong(2));
  // Header, pattern, instrument and sample headers: where a damaged byte changes the layout.
  const std::size_t sampleData = 2 * 64;
  // The fixed seed repeats the same damage on each run with the same standard library, so a round
  // number in a failure message can be reproduced.
  std::mt19937 random(20261218);
  // Both bounds are inclusive, hence the - 1: the last offset drawn is the byte just before the
  // 128 bytes of sample data.
  std::uniform_int_distribution<std::size_t> offset(0, whole.size() - sampleData - 1);
  std::uniform_int_distribution<int> byte(0, 255);
  ASSERT_TRUE(MIDASstartBackgroundPlay(0));
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> damaged = whole;
    // One to four writes per round: round 0 makes one, round 3 four, round 4 one again. Fewer
    // bytes may really change, as an offset can repeat or the drawn byte can equal the old one.
    for (int flips = 1 + round % 4; flips > 0; --flips) {
      damaged[offset(random)] = static_cast<std::uint8_t>(byte(random));
    }
    int32_t error = MIDAS_OK;
    const MIDASmodule module = Load(damaged, error);
    // Any refusal will do, whatever its code. A module that loads must go on to play.
    if (module == 0) continue;
    const MIDASplayHandle play = MIDASplayModule(module, 1);
    ASSERT_NE(play, 0u) << "round " << round;
    // Waiting for output makes the player work through the damaged module before it is stopped. A
    // stop straight after the start could pass without rendering any of it.
    ASSERT_TRUE(capture_.WaitFor(0.1)) << "round " << round;
    // Stop comes before free, because freeing a playing module is refused.
    ASSERT_TRUE(MIDASstopModule(play));
    ASSERT_TRUE(MIDASfreeModule(module));
  }
}

TEST_F(LoadModuleTest, NamesThatAreNoModuleFileAreRefused) {
  const std::filesystem::path directory = dir_.path() / "install.xm";
  std::filesystem::create_directory(directory);
  const std::filesystem::path fifo = dir_.path() / "fifo.xm";
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The load must refuse it without waiting, or the test hangs.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path huge = dir_.path() / "huge.xm";
  dir_.Write("huge.xm", SquareModule());
  // One byte over 64 MiB, 67108865 in all. The file begins with a valid module and bytes after the
  // last sample are allowed, so its size is the one thing wrong with it.
  std::filesystem::resize_file(huge, (64u << 20) + 1);  // sparse, so cheap

  const struct {
    std::filesystem::path file;
    int32_t error;
    const char* message;
  } cases[] = {
      {dir_.path() / "missing.xm", MIDAS_ERR_FILE_OPEN, "Unable to open file"},
      {directory, MIDAS_ERR_NOT_A_FILE, "Not a file"},
      {fifo, MIDAS_ERR_NOT_A_FILE, "Not a file"},
      {huge, MIDAS_ERR_FILE_TOO_LARGE, "File too large for a module"},
  };
  for (const auto& named : cases) {
    SCOPED_TRACE(named.file);
    EXPECT_EQ(MIDASloadModule(named.file.c_str()), 0u);
    EXPECT_EQ(MIDASgetLastError(), named.error);
    EXPECT_STREQ(MIDASgetErrorMessage(named.error), named.message);
  }
  // A null name is an argument error, kept apart from a file that cannot be opened.
  EXPECT_EQ(MIDASloadModule(nullptr), 0u);
  EXPECT_EQ(MIDASgetLastError(), MIDAS_ERR_INVALID_ARGUMENT);
}

}  // namespace
