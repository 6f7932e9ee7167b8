// A directory tree of the test's own under the system's temporary directory, removed again
// when the test ends; the process's current directory, which tests move into the tree, is
// put back first.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // Creates the directories (relative to the root, parents included) and returns the first.
  std::filesystem::path MakeDirectories(std::initializer_list<std::string> relative) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path previousCurrent_;
};
