// Where the installer looks for the release's archive: in its executable's own directory.
#pragma once

#include <string>
#include <string_view>

// The executable's directory: the text of its full path before the last '/', of any length.
// An executable in the root ("/install") gives "", so that the archive is "/" + its name.
std::string ExecutableDirectory(std::string_view executablePath);

// The executable's directory + "/" + `archiveFileName`.
std::string ArchiveBeside(std::string_view executablePath, const std::string& archiveFileName);
