// The rows of a directory list: the chosen directory's path from the root down, then its
// sub-directories one level deeper, in the order a user expects.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vcl {

struct TDirectoryRow {
  std::string name;            // the folder's own name as the file system has it; "/" for the root
  std::filesystem::path path;  // absolute
  int depth = 0;               // 0 for the root
  bool onPath = false;         // the chosen directory or one above it (drawn as an open folder)
};

struct TDirectoryRows {
  std::filesystem::path chosen;  // the directory the rows show
  std::vector<TDirectoryRow> rows;
  int chosenRow = 0;           // the row of `chosen`; the last of the path rows
  bool listingFailed = false;  // its sub-directories could not be read (none are listed)
};

// The process's current directory; "/" when it cannot be read (it was removed, say).
std::filesystem::path CurrentDirectory();

// `directory` made absolute against the current directory, with ".", ".." and a trailing
// separator resolved by its text; symbolic links are kept as the user walked them.
std::filesystem::path NormalDirectoryPath(const std::filesystem::path& directory);

// Reads the rows for `directory`. Where it no longer exists (or is no longer a directory) the
// rows show the nearest directory above it that does, so the list never shows a place that is
// gone. Sub-directories are the entries that are directories or links to one; dot-named ones
// are hidden, as file managers hide them, since they hold programs' settings rather than
// places to install to. They sort ignoring case by the rules of the user's locale, numbers
// by their value ("Disk 2" before "Disk 10").
TDirectoryRows ReadDirectoryRows(const std::filesystem::path& directory);

}  // namespace vcl
