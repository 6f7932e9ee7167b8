/*
 * Turns a directory path into the rows of an indented list. ReadDirectoryRows makes the path
 * absolute and normal, climbs to a directory that exists, adds a row for each part of that path,
 * then adds the sorted sub-directories one level deeper. A failed listing keeps the names read so
 * far and sets listingFailed.
 */
#include "DirectoryRows.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

#include "SystemText.h"

namespace fs = std::filesystem;

namespace vcl {
namespace {

fs::path NearestExistingDirectory(fs::path directory) {
  std::error_code error;
  // If /usr/gone/x and /usr/gone are missing, this stops at /usr. The root ends the climb without
  // being tested.
  while (directory != directory.root_path() && !fs::is_directory(directory, error))
    directory = directory.parent_path();
  return directory;
}

void AddPathRows(TDirectoryRows& result) {
  fs::path walked;
  int depth = 0;
  // The path /usr/lib yields "/", "usr" and "lib" at depths 0, 1 and 2, so chosenRow is 2.
  for (const fs::path& part : result.chosen) {
    walked /= part;
    result.rows.push_back({part.string(), walked, depth++, true});
  }
  result.chosenRow = static_cast<int>(result.rows.size()) - 1;
}

std::vector<std::string> ReadSubdirectoryNames(const fs::path& directory, bool& failed) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator it(directory, error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::string name = it->path().filename().string();
    // A separate error code lets an entry of unreadable type be skipped without ending the loop.
    // Symbolic links to directories count as directories.
    std::error_code typeError;
    if (name.front() != '.' && it->is_directory(typeError)) names.push_back(std::move(name));
  }
  failed = static_cast<bool>(error);
  return names;
}

void SortAsUserExpects(std::vector<std::string>& names) {
  // The C locale sets no language's rules and would sort by code point, "Émile" after
  // "zeta"; the common rules (those of English) serve a user better there.
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Digits compare as numbers: "disk2" comes before "disk10".
  collator.setNumericMode(true);
  std::vector<QCollatorSortKey> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(collator.sortKey(FromSystemText(name)));
  // Indices are sorted instead of names, so keys[i] keeps belonging to names[i].
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  // Names equal but for case keep one fixed order, by their bytes.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    int byKey = keys[a].compare(keys[b]);
    return byKey != 0 ? byKey < 0 : names[a] < names[b];
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t index : order) sorted.push_back(std::move(names[index]));
  names = std::move(sorted);
}

}  // namespace

fs::path CurrentDirectory() {
  std::error_code error;
  fs::path current = fs::current_path(error);
  return error ? fs::path("/") : current;
}

fs::path NormalDirectoryPath(const fs::path& directory) {
  const fs::path absolute = directory.is_absolute() ? directory : CurrentDirectory() / directory;
  fs::path normal = absolute.lexically_normal();
  // "/usr/lib/" has an empty last part, which would become a blank row; its parent path is
  // "/usr/lib".
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

TDirectoryRows ReadDirectoryRows(const fs::path& directory) {
  TDirectoryRows result;
  result.chosen = NearestExistingDirectory(NormalDirectoryPath(directory));
  AddPathRows(result);
  std::vector<std::string> names = ReadSubdirectoryNames(result.chosen, result.listingFailed);
  SortAsUserExpects(names);
  // An absolute path has at least the "/" row, so back() is valid.
  const int depth = result.rows.back().depth + 1;
  for (std::string& name : names) {
    // The path is built before the name is moved from.
    fs::path path = result.chosen / name;
    result.rows.push_back({std::move(name), std::move(path), depth, false});
  }
  return result;
}

}  // namespace vcl
