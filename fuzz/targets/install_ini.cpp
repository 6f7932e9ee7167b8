// The release description reader ("install.ini") on any text.
#include <string>

#include "../FuzzTarget.h"
#include "ReleaseDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vcl::TTextFile file =
      vcl::TTextFile::FromMemory(std::string(reinterpret_cast<const char*>(data), size));
  std::string title, archiveFileName;
  TDescriptionLines lines;
  // The result is dropped: text with a missing marker is an ordinary input here, and returning
  // false is a proper outcome for it.
  ReadReleaseDescription(file, title, lines, archiveFileName);
  return 0;
}
