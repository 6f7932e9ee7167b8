// mkrar: writes a stored RAR archive of files and folders from disk.
//
//   mkrar [--rar5] [--old-naming] [--volume-size BYTES] [--comment TEXT] [--mtime SECONDS]
//         [--password TEXT [--encrypt-headers]] [-C FOLDER] ARCHIVE PATH...
//
// --password encrypts every file's data with AES (UTF-8 text); --encrypt-headers encrypts
// the headers as well, so that not even the names can be read without it.
// PATHs are taken relative to FOLDER (default: the current one) and stored under those
// names; folders are added with everything in them, in name order. --mtime gives every entry
// the same time, so the output does not depend on when the files were checked out.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "RarWriter.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::cerr << "usage: mkrar [--rar5] [--old-naming] [--volume-size BYTES] [--comment TEXT]\n"
               "             [--mtime SECONDS] [--password TEXT [--encrypt-headers]]\n"
               "             [-C FOLDER] ARCHIVE PATH...\n";
  return 2;
}

void Add(const fs::path& root, const fs::path& relative, std::optional<std::int64_t> mtime,
         std::vector<mkrar::Item>& items) {
  const fs::path full = root / relative;
  struct stat st {};
  if (::lstat(full.c_str(), &st) != 0) throw mkrar::WriteError("cannot read " + full.string());
  mkrar::Item item;
  item.name = relative.generic_string();
  item.mode = st.st_mode & 0777;
  item.mtime = mtime.value_or(st.st_mtime);
  if (S_ISDIR(st.st_mode)) {
    item.kind = mkrar::Item::Kind::Directory;
    items.push_back(item);
    std::vector<fs::path> children;
    for (const auto& child : fs::directory_iterator(full))
      children.push_back(child.path().filename());
    std::sort(children.begin(), children.end());
    for (const auto& child : children) Add(root, relative / child, mtime, items);
    return;
  }
  if (S_ISLNK(st.st_mode)) {
    item.kind = mkrar::Item::Kind::Symlink;
    item.linkTarget = fs::read_symlink(full).string();
    items.push_back(item);
    return;
  }
  std::ifstream in(full, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  if (!in) throw mkrar::WriteError("cannot read " + full.string());
  item.data = data.str();
  items.push_back(item);
}

}  // namespace

int main(int argc, char** argv) {
  mkrar::Options options;
  fs::path root = ".";
  std::optional<std::int64_t> mtime;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    const std::string& flag = args[i];
    const bool hasValue = i + 1 < args.size();
    if (flag == "--rar5") {
      options.format = mkrar::Format::Rar5;
    } else if (flag == "--old-naming") {
      options.naming = mkrar::Naming::Old;
    } else if (flag == "--volume-size" && hasValue) {
      options.volumeSize = std::strtoull(args[++i].c_str(), nullptr, 10);
    } else if (flag == "--comment" && hasValue) {
      options.comment = args[++i];
    } else if (flag == "--mtime" && hasValue) {
      mtime = std::strtoll(args[++i].c_str(), nullptr, 10);
    } else if (flag == "--password" && hasValue) {
      options.password = args[++i];
    } else if (flag == "--encrypt-headers") {
      options.encryptHeaders = true;
    } else if (flag == "-C" && hasValue) {
      root = args[++i];
    } else {
      return Usage();
    }
  }
  if (args.size() - i < 2 || (options.encryptHeaders && options.password.empty())) return Usage();
  try {
    std::vector<mkrar::Item> items;
    for (std::size_t k = i + 1; k < args.size(); ++k) Add(root, args[k], mtime, items);
    for (const auto& volume : mkrar::WriteArchive(args[i], items, options)) {
      std::cout << volume << '\n';
    }
  } catch (const std::exception& error) {
    std::cerr << "mkrar: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
