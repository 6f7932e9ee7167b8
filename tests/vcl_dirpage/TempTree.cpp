/*
 * Makes a uniquely named directory on construction and deletes it on destruction. In between,
 * tests may move into it or take rights away from its directories, so the destructor first leaves
 * the tree, then restores access and only then deletes.
 */
#include "TempTree.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace fs = std::filesystem;

TempTree::TempTree() : previousCurrent_(fs::current_path()) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and root_ is
  // taken from it afterwards.
  std::string pattern = (fs::temp_directory_path() / "vcl_dirpage.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  // Open to every user, so that a check run without privileges can walk into it.
  root_ = pattern;
  // mkdtemp creates the directory with mode 0700; this makes it 0755.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
}

TempTree::~TempTree() {
  // Errors land here instead of being thrown, as a destructor must not throw.
  std::error_code error;
  fs::current_path(previousCurrent_, error);
  // An entry gets its rights back before the iterator steps into it, so directories closed by a
  // test are still reached.
  for (const auto& entry : fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, error))
    if (entry.is_directory(error) && !entry.is_symlink(error))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(root_, error);
}

fs::path TempTree::MakeDirectories(std::initializer_list<std::string> relative) const {
  for (const std::string& name : relative) fs::create_directories(root_ / name);
  return root_ / *relative.begin();
}
