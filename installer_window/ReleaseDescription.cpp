#include "ReleaseDescription.h"

bool ReadReleaseDescription(vcl::TTextFile& file, std::string& title, TDescriptionLines& lines,
                            std::string& archiveFileName) {
  if (file.ReadLn() != "[TITLE]") return false;
  title = file.ReadLn();
  if (file.ReadLn() != "[DESCRIPTION]") return false;
  bool markerFound = false;
  for (std::string& slot : lines) {
    std::string line = file.ReadLn();
    if (line == "[FILENAME]") {
      markerFound = true;
      break;
    }
    slot = std::move(line);
  }
  // Surplus lines are dropped up to the marker; the end of the text ends the search.
  while (!markerFound && !file.Eof()) markerFound = file.ReadLn() == "[FILENAME]";
  if (!markerFound) return false;
  archiveFileName = file.ReadLn();
  return true;
}
