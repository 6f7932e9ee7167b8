// The output names an archive's entries were placed under, each with the stored name that
// placed it, so that different stored names coming out as one name (an 8-bit name beside the
// same name in UTF-8) are told apart, and so that a hard link or file copy takes only a file
// this run placed, never one the user had. Kept folder by folder: the files of a folder follow one
// another, so the folder is found once for them and their short names stay close together.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace unrar {

class PlacedNames {
 public:
  // Whether another stored name than `storedName` was placed as `leaf` in `folders` below
  // `destination`. Two stored names are told apart by hash: two that only collide that way
  // may replace one another, as the same stored name given twice may anyway.
  bool TakenByAnother(const std::string& destination, const std::vector<std::string>& folders,
                      const std::string& leaf, const std::string& storedName);
  // Whether this run placed an entry as `leaf` in `folders` below `destination`.
  bool Placed(const std::string& destination, const std::vector<std::string>& folders,
              const std::string& leaf) const;
  void Record(const std::string& destination, const std::vector<std::string>& folders,
              const std::string& leaf, const std::string& storedName);

 private:
  using Folder = std::unordered_map<std::string, std::size_t>;  // leaf → stored name's hash
  static std::string KeyOf(const std::string& destination, const std::vector<std::string>& folders);
  Folder& FolderOf(const std::string& destination, const std::vector<std::string>& folders);

  std::unordered_map<std::string, Folder> folders_;  // by destination, NUL, folder path
  Folder* last_ = nullptr;  // the folder asked for last (its address survives a rehash)
  std::string lastDestination_;
  std::vector<std::string> lastFolders_;
};

}  // namespace unrar
