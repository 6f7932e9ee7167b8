// The release description file, "install.ini": a fixed-order line format.
//
//   [TITLE]
//   <title>
//   [DESCRIPTION]
//   <none to ten description lines; more are skipped up to the marker>
//   [FILENAME]
//   <archive file name>
//
// Markers are exact lines. Lines follow the text-file rules of vcl::TTextFile.
#pragma once

#include <array>
#include <string>

#include "vcl/TextFile.h"

inline constexpr int kDescriptionLineCount = 10;
using TDescriptionLines = std::array<std::string, kDescriptionLineCount>;

// Reads the file's values into the three outputs, each as soon as its line is read (an I/O
// error, which raises, leaves what was read so far). Returns false when line 1 is not
// "[TITLE]", line 3 not "[DESCRIPTION]", or the text ends with no "[FILENAME]" line.
bool ReadReleaseDescription(vcl::TTextFile& file, std::string& title, TDescriptionLines& lines,
                            std::string& archiveFileName);
