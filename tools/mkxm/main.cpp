// mkxm OUTPUT: writes the sample release's music module, "install.xm", to OUTPUT. The module is
// committed as sample/install.xm; a test fails when it no longer matches what this writes.
#include <cstdio>
#include <fstream>

#include "SampleSong.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkxm OUTPUT\n");
    return 2;
  }
  const std::vector<std::uint8_t> module = xm::Write(xm::SampleSong());
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(module.data()),
            static_cast<std::streamsize>(module.size()));
  out.close();
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
