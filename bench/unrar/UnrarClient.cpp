// unrar_client ARCHIVE FOLDER: extracts every file of ARCHIVE into FOLDER through
// libunrar.so, the way a program using the library would, then prints its peak resident
// size ("peak_rss_kb N"). Exit code 0 when every file was extracted, 1 otherwise. The
// benchmark times it as a whole process.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "unrar.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: unrar_client ARCHIVE FOLDER\n");
    return 2;
  }
  std::string archive = argv[1];
  std::string folder = argv[2];
  RAROpenArchiveData open{};
  open.ArcName = archive.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) return 1;
  RARHeaderData header{};
  int failures = 0;
  int code = 0;
  while ((code = RARReadHeader(handle, &header)) == ERAR_SUCCESS) {
    if (RARProcessFile(handle, RAR_EXTRACT, folder.data(), nullptr) != ERAR_SUCCESS) ++failures;
  }
  RARCloseArchive(handle);
  // This process's own high-water mark: a parent's getrusage of a forked child counts the
  // memory the child had before exec as well.
  if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::strncmp(line, "VmHWM:", 6) == 0)
        std::printf("peak_rss_kb %ld\n", std::atol(line + 6));
    }
    std::fclose(status);
  }
  return failures == 0 && code == ERAR_END_ARCHIVE ? 0 : 1;
}
