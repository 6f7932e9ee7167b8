// One long file of an installation: while it is written the window takes no input, yet it
// answers the window manager's pings and repaints what is uncovered; a click made meanwhile
// takes effect once the file is whole.
#include "InstallEndToEnd.h"

namespace {

using namespace install_e2e;

TEST_F(InstallEndToEnd, DuringALongFileTheWindowAnswersPingsAndRepaintsAndAClickWaitsForItsEnd) {
  // 20 writes of 1 MiB, each made a quarter of a second slower: five seconds for the file.
  constexpr std::size_t kBigSize = 20 << 20;
  WriteArchive({File("big.bin", 1, kBigSize), File("after.txt", 2, 100)}, "", false,
               mkrar::Format::Rar4, 0);
  InstallerProcess installer(Executable(), release.Path(),
                             {std::string("LD_PRELOAD=") + SLOW_WRITES_LIBRARY});
  std::optional<unsigned long> window = X11Session::WaitForWindow("Install", 10s);
  ASSERT_TRUE(window);
  const WindowGeometry place = X11Session::Geometry(*window);
  // A part of the artwork that nothing on the page changes.
  const WindowGeometry artwork{place.left + 10, place.top + 10, 120, 120};
  const std::string scratch = (Executable().parent_path() / "pixels.rgb").string();
  auto artworkPixels = [&] {
    const std::string pixels = X11Session::Pixels(*window, scratch);
    std::string part;
    for (int row = 10; row < 10 + artwork.height; ++row)
      if (pixels.size() >= static_cast<std::size_t>((row + 1) * place.width * 3))
        part += pixels.substr(static_cast<std::size_t>((row * place.width + 10) * 3),
                              static_cast<std::size_t>(artwork.width * 3));
    return part;
  };
  const std::string before = artworkPixels();
  ASSERT_FALSE(before.empty());
  ClickIn(*window, kInstallLinkX, kInstallLinkY);
  std::this_thread::sleep_for(300ms);
  ClickIn(*window, kInstallButtonX, kInstallButtonY);
  const auto started = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(500ms);

  const std::optional<std::chrono::milliseconds> answer = X11Session::Ping(*window, 1s);
  EXPECT_TRUE(answer) << "no answer to a ping within a second";
  X11Session::Cover(artwork, 200ms);
  bool repainted = false;
  for (auto deadline = std::chrono::steady_clock::now() + 1s;
       !repainted && std::chrono::steady_clock::now() < deadline;)
    repainted = artworkPixels() == before;
  EXPECT_TRUE(repainted) << "what the covering window left is not repainted within a second";

  ClickIn(*window, kExitLinkX, kExitLinkY);
  std::this_thread::sleep_for(300ms);
  ASSERT_LT(std::chrono::steady_clock::now() - started, 4s)
      << "the steps above took so long that the file may be whole already";
  EXPECT_TRUE(installer.Running()) << "the Exit link acted inside the file";
  EXPECT_EQ(installer.WaitForExit(15s), 0);
  const std::map<std::string, std::string> installed = Installed();
  EXPECT_TRUE(installed.size() == 1 && installed.count("big.bin") == 1 &&
              installed.at("big.bin") == Contents(1, kBigSize))
      << "the click took effect when the long file was whole, before the next one ("
      << installed.size() << " files)";
}

}  // namespace
