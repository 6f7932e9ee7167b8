/*
 * Maps each destination folder to its leaf names and the hash of the stored name last recorded
 * there; checking and recording share a cached folder, while the const query searches the map
 * itself.
 */
#include "extract/PlacedNames.h"

#include <functional>
#include <string_view>

namespace unrar {

namespace {

std::size_t HashOf(const std::string& storedName) {
  return std::hash<std::string_view>{}(storedName);
}

}  // namespace

std::string PlacedNames::KeyOf(const std::string& destination,
                               const std::vector<std::string>& folders) {
  // The NUL keeps destination "a" with folder "b" (a, NUL, /b) apart from destination "a/b" with
  // no folders (a/b, NUL).
  std::string key = destination + '\0';
  for (const auto& folder : folders) (key += '/') += folder;
  return key;
}

PlacedNames::Folder& PlacedNames::FolderOf(const std::string& destination,
                                           const std::vector<std::string>& folders) {
  // On the first call the remembered values are empty and would match an empty destination without
  // folders, so the null test must stay.
  if (last_ == nullptr || folders != lastFolders_ || destination != lastDestination_) {
    last_ = &folders_[KeyOf(destination, folders)];
    lastDestination_ = destination;
    lastFolders_ = folders;
  }
  return *last_;
}

bool PlacedNames::TakenByAnother(const std::string& destination,
                                 const std::vector<std::string>& folders, const std::string& leaf,
                                 const std::string& storedName) {
  const Folder& folder = FolderOf(destination, folders);
  const auto earlier = folder.find(leaf);
  return earlier != folder.end() && earlier->second != HashOf(storedName);
}

bool PlacedNames::Placed(const std::string& destination, const std::vector<std::string>& folders,
                         const std::string& leaf) const {
  const auto folder = folders_.find(KeyOf(destination, folders));
  // FolderOf may have added an empty folder during a mere check, so the leaf must be looked up
  // too.
  return folder != folders_.end() && folder->second.contains(leaf);
}

void PlacedNames::Record(const std::string& destination, const std::vector<std::string>& folders,
                         const std::string& leaf, const std::string& storedName) {
  FolderOf(destination, folders)[leaf] = HashOf(storedName);
}

}  // namespace unrar
