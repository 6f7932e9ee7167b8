/*
 * Walks an archive from open to close, keeping the library's result codes for tests to compare. A
 * file that fails does not stop the walk; the first non-zero header result does. The other helpers
 * find fixtures, examine what reached the disk and provide temporary folders that are removed with
 * their object.
 */
#include "CryptoRun.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "unrar.h"

namespace crypto_test {

int CryptoRun::Code(const std::string& name) const {
  for (const FileOutcome& file : files) {
    if (file.name == name) return file.code;
  }
  return -1;
}

CryptoRun ExtractWith(const fs::path& archive, const fs::path& into,
                      const std::optional<std::string>& password) {
  CryptoRun run;
  std::string name = archive.string();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  run.openResult = static_cast<int>(open.OpenResult);
  // No header was read, so endCode keeps its initial -1 and files stays empty.
  if (handle == nullptr) return run;
  std::string text = password.value_or("");
  // An empty password is still passed on; only an absent one skips the call.
  if (password) RARSetPassword(handle, text.data());
  std::string destination = into.string();
  RARHeaderData header{};
  while ((run.endCode = RARReadHeader(handle, &header)) == 0) {
    FileOutcome file;
    // Bounded by the array size, so a name that fills it without a terminator is not read past its
    // end.
    file.name.assign(header.FileName, ::strnlen(header.FileName, sizeof header.FileName));
    file.flags = header.Flags;
    file.code = RARProcessFile(handle, RAR_EXTRACT, destination.data(), nullptr);
    run.files.push_back(file);
  }
  RARCloseArchive(handle);
  return run;
}

std::optional<fs::path> RarFixtures() {
  const fs::path dir = fs::path(INSTALL_FIXTURES_DIR) / "rar";
  if (!fs::is_directory(dir)) return std::nullopt;
  return dir;
}

std::uint32_t FileCrc(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return static_cast<std::uint32_t>(
      crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::vector<std::string> FilesBelow(const fs::path& root) {
  std::vector<std::string> files;
  if (!fs::exists(root)) return files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (item.is_regular_file()) files.push_back(fs::relative(item.path(), root).string());
  }
  // Directory iteration has no specified order; sorting makes lists comparable.
  std::sort(files.begin(), files.end());
  return files;
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "crypto-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the created folder's path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace crypto_test
