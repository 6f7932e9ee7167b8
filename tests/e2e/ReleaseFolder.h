// A release folder of a test: a fresh temporary directory with the files a test puts in it,
// removed again at the end. Also the current directory while a ScopedCurrentDirectory lives.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

class ReleaseFolder {
 public:
  ReleaseFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "install-test.XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    if (!path_.empty()) Live().insert(path_);
  }
  ~ReleaseFolder() {
    Live().erase(path_);
    Remove(path_);
  }
  ReleaseFolder(const ReleaseFolder&) = delete;
  ReleaseFolder& operator=(const ReleaseFolder&) = delete;

  // Removes every folder that exists now: for a process that ends without destroying them,
  // such as a death test's child, which runs its test again and leaves from inside it.
  static void RemoveLiveFolders() {
    for (const std::filesystem::path& path : Live()) Remove(path);
    Live().clear();
  }

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes `bytes` exactly as given (no line-end translation).
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }
  std::filesystem::path Copy(const std::filesystem::path& from, const std::string& name) const {
    std::filesystem::copy_file(from, path_ / name,
                               std::filesystem::copy_options::overwrite_existing);
    return path_ / name;
  }

 private:
  static void Remove(const std::filesystem::path& path) {
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
  }
  static std::set<std::filesystem::path>& Live() {
    static std::set<std::filesystem::path> paths;
    return paths;
  }

  std::filesystem::path path_;
};

class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::filesystem::path& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedCurrentDirectory() { std::filesystem::current_path(previous_); }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// The lines of a text joined with CR LF, the way the release files are written.
inline std::string CrLfLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
