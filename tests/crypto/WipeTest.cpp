// What a closed handle, or a password given up for another, leaves in the process's memory:
// every readable mapping is read through /proc/self/mem and searched for the keys that the
// fixtures' password derives (the format notes' vectors, and the password check chain worked
// out from them with Python's hashlib) and for the bytes of a password made up at run time.
// The test keeps what it looks for complemented, so that its own copies never match.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

#include "CryptoRun.h"
#include "unrar.h"

namespace {

using namespace crypto_test;

struct Secret {
  std::string what;
  std::vector<std::uint8_t> complement;
};

// A 32-byte value is looked for by its halves: a key schedule holds half of an AES-256 key.
void AddHex(std::vector<Secret>& secrets, const std::string& what, const std::string& hex) {
  const std::size_t bytes = hex.size() / 2;
  for (std::size_t from = 0; from < bytes; from += 16) {
    Secret secret{what + (bytes > 16 ? (from == 0 ? " (first half)" : " (second half)") : ""), {}};
    for (std::size_t i = from; i < std::min(bytes, from + 16); ++i) {
      secret.complement.push_back(
          static_cast<std::uint8_t>(~std::stoi(hex.substr(2 * i, 2), nullptr, 16)));
    }
    secrets.push_back(std::move(secret));
  }
}

std::vector<Secret> FixtureKeys() {
  std::vector<Secret> secrets;
  // rar5_encrypted_headers.rar: "password", count 15, salt 680bb0d0a7c8bda1de74a77132349b19.
  AddHex(secrets, "RAR 5 data key",
         "45205d57b3fb4d39c7e35ad67c84185be35af1c9be8878f6a8529440df769ec2");
  AddHex(secrets, "RAR 5 hash key",
         "b40845cc0ebabbffc424ff6d24ab530e183b8bc6aa39b0a6828cd7e914f4ebe1");
  AddHex(secrets, "RAR 5 password check chain",
         "e2ff74119ba8d4f62c9e6c22db556ff6813df051875c87c1f8566a7afc8685c1");
  // rar4_encrypted.rar, b.txt: "password", salt be021b9a792a8a55.
  AddHex(secrets, "RAR 3 key", "a52c5531cd3f94c7cc75332f91aadcfc");
  AddHex(secrets, "RAR 3 IV", "b45e05c74948ed33f28b0ad47ad43937");
  return secrets;
}

// The secrets found in any readable mapping; the scan's own buffer is left out, and so are
// mappings of a gigabyte or more (the sanitizers' shadow memory, terabytes of zero pages).
// Nothing is allocated on the heap until the scan is done: an allocation could take the
// freed block that holds a stray copy and overwrite it before it is seen.
std::vector<std::string> FoundInMemory(const std::vector<Secret>& secrets) {
  constexpr std::size_t kMapsSize = 1 << 20;
  constexpr std::size_t kChunk = 1 << 20;
  constexpr std::size_t kOverlap = 64;
  constexpr std::size_t kScratch = kMapsSize + kChunk + kOverlap;
  void* scratch =
      ::mmap(nullptr, kScratch, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (scratch == MAP_FAILED) return {"(no scratch buffer)"};
  char* const maps = static_cast<char*>(scratch);
  auto* const buffer = reinterpret_cast<std::uint8_t*>(maps + kMapsSize);
  const auto scratchStart = reinterpret_cast<std::uintptr_t>(scratch);
  bool hits[64] = {};
  std::size_t mapsLength = 0;
  const int mapsFile = ::open("/proc/self/maps", O_RDONLY);
  for (ssize_t n; mapsFile >= 0 && mapsLength + 1 < kMapsSize &&
                  (n = ::read(mapsFile, maps + mapsLength, kMapsSize - 1 - mapsLength)) > 0;) {
    mapsLength += static_cast<std::size_t>(n);
  }
  if (mapsFile >= 0) ::close(mapsFile);
  const int mem = ::open("/proc/self/mem", O_RDONLY);
  for (char* line = maps; mem >= 0 && line < maps + mapsLength;) {
    char* const lineEnd = std::find(line, maps + mapsLength, '\n');
    *lineEnd = '\0';
    char* cursor = nullptr;
    const std::uintptr_t start = std::strtoull(line, &cursor, 16);
    const std::uintptr_t end = std::strtoull(cursor + 1, &cursor, 16);
    const bool readable = cursor[1] == 'r';
    const bool special = std::strstr(line, "[vvar") || std::strstr(line, "[vsyscall]");
    line = lineEnd + 1;
    if (!readable || special || start == scratchStart || end - start >= (std::uintptr_t{1} << 30)) {
      continue;
    }
    for (std::uintptr_t at = start; at < end; at += kChunk) {
      const std::size_t want = std::min<std::uintptr_t>(kChunk + kOverlap, end - at);
      const ssize_t n = ::pread(mem, buffer, want, static_cast<off_t>(at));
      if (n <= 0) break;
      for (std::size_t i = 0; i < secrets.size() && i < std::size(hits); ++i) {
        const auto& complement = secrets[i].complement;
        hits[i] = hits[i] || std::search(buffer, buffer + n, complement.begin(), complement.end(),
                                         [](std::uint8_t m, std::uint8_t c) {
                                           return m == static_cast<std::uint8_t>(~c);
                                         }) != buffer + n;
      }
      explicit_bzero(buffer, static_cast<std::size_t>(n));
    }
  }
  if (mem >= 0) ::close(mem);
  ::munmap(scratch, kScratch);
  std::vector<std::string> found;
  for (std::size_t i = 0; i < secrets.size() && i < std::size(hits); ++i) {
    if (hits[i]) found.push_back(secrets[i].what);
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return found;
}

// Opens `archive`, sets the password (complemented in `password`, its plain form only for
// the call) and extracts every file; the handle stays open.
RARHANDLE OpenAndExtract(const fs::path& archive, const std::vector<std::uint8_t>& password,
                         const fs::path& into) {
  std::string name = archive.string();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) return nullptr;
  char plain[256] = {};
  for (std::size_t i = 0; i < password.size(); ++i) plain[i] = static_cast<char>(~password[i]);
  RARSetPassword(handle, plain);
  explicit_bzero(plain, sizeof plain);
  std::string destination = into.string();
  RARHeaderData header{};
  while (RARReadHeader(handle, &header) == 0) {
    RARProcessFile(handle, RAR_EXTRACT, destination.data(), nullptr);
  }
  return handle;
}

std::vector<std::uint8_t> Complement(const std::string& text) {
  std::vector<std::uint8_t> out;
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(~c));
  return out;
}

TEST(Wiping, NoKeyOfTheFixturesOutlivesItsHandleOrItsPassword) {
  const auto fixtures = RarFixtures();
  if (!fixtures) GTEST_SKIP() << "RAR fixtures not found at " << INSTALL_FIXTURES_DIR;
  const std::vector<Secret> keys = FixtureKeys();
  const std::vector<std::uint8_t> password = Complement("password");
  TempDir dir;
  {
    // Headers, files and keyed checksums of RAR 5; files of RAR 4; then both closed.
    RARHANDLE rar5 =
        OpenAndExtract(*fixtures / "rar5_encrypted_headers.rar", password, dir / "five");
    RARHANDLE rar4 = OpenAndExtract(*fixtures / "rar4_encrypted.rar", password, dir / "four");
    ASSERT_NE(rar5, nullptr);
    ASSERT_NE(rar4, nullptr);
    // All but the check chain, which only the derivation has: what the scan looks for is
    // there to be found while the handles keep it.
    ASSERT_EQ(FoundInMemory(keys).size(), 6u);
    EXPECT_EQ(fs::file_size(dir / "five" / "d.txt"), 18u);
    EXPECT_EQ(FileCrc(dir / "four" / "b.txt"), 0xa9fa1485u);
    RARCloseArchive(rar5);
    RARCloseArchive(rar4);
    EXPECT_EQ(FoundInMemory(keys), std::vector<std::string>{}) << "after RARCloseArchive";
  }
  {
    RARHANDLE rar5 =
        OpenAndExtract(*fixtures / "rar5_encrypted_headers.rar", password, dir / "again");
    ASSERT_NE(rar5, nullptr);
    char another[] = "another password";
    RARSetPassword(rar5, another);
    EXPECT_EQ(FoundInMemory(keys), std::vector<std::string>{}) << "after another password";
    RARCloseArchive(rar5);
  }
}

// A password no binary holds, so that only the library's copies of it can be found.
std::vector<std::uint8_t> MadeUpPassword() {
  std::random_device random;
  std::string text;
  for (int i = 0; i < 40; ++i) text += static_cast<char>('a' + random() % 26);
  std::vector<std::uint8_t> complement = Complement(text);
  explicit_bzero(text.data(), text.size());
  return complement;
}

// Its last 20 letters, so that a copy whose first bytes were overwritten (a string cleared
// without erasing, or freed: the allocator writes its links there) still counts: in UTF-8 and in
// the UTF-16LE that RAR 4's key derivation hashes.
std::vector<Secret> PasswordForms(const std::vector<std::uint8_t>& complement) {
  Secret utf8{"password in UTF-8", {complement.begin() + 20, complement.end()}};
  Secret utf16{"password in UTF-16LE", {}};
  for (const std::uint8_t c : utf8.complement) {
    utf16.complement.push_back(c);
    utf16.complement.push_back(0xFF);  // the complement of the high byte 0
  }
  return {utf8, utf16};
}

TEST(Wiping, NoCopyOfAPasswordOutlivesItsHandleOrItsReplacement) {
  const std::vector<std::uint8_t> password = MadeUpPassword();
  const std::vector<Secret> forms = PasswordForms(password);
  TempDir dir;
  // The archives are written by the mkrar tool in processes of their own, so that the
  // writer's copies of the password are not in this one (the plain password exists only in
  // the child, between fork and exec). A file past a mebibyte is read ahead and decrypted on
  // other threads.
  {
    std::ofstream payload(dir / "large.bin", std::ios::binary);
    for (std::uint32_t i = 0; i < (3u << 20) / 4; ++i) {
      payload.write(reinterpret_cast<const char*>(&i), sizeof i);
    }
  }
  for (const bool rar5 : {false, true}) {
    const std::string archive = (dir / (rar5 ? "five.rar" : "four.rar")).string();
    const std::string folder = dir.path().string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char plain[64] = {};
      for (std::size_t i = 0; i < password.size(); ++i) plain[i] = static_cast<char>(~password[i]);
      std::vector<const char*> args = {MKRAR_PATH, "--password", plain};
      if (rar5) args.insert(args.end(), {"--rar5", "--encrypt-headers"});
      args.insert(args.end(), {"-C", folder.c_str(), archive.c_str(), "large.bin", nullptr});
      ::execv(MKRAR_PATH, const_cast<char* const*>(args.data()));
      ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << archive;
  }

  for (const char* archive : {"four.rar", "five.rar"}) {
    RARHANDLE handle = OpenAndExtract(dir / archive, password, dir / "out");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(fs::file_size(dir / "out" / "large.bin"), 3u << 20) << archive;
    fs::remove(dir / "out" / "large.bin");
    // While the handle keeps it, the scan sees it: what it looks for is there to be found.
    ASSERT_NE(FoundInMemory(forms), std::vector<std::string>{}) << archive;
    char another[] = "another password";
    RARSetPassword(handle, another);
    EXPECT_EQ(FoundInMemory(forms), std::vector<std::string>{}) << archive << ", replaced";
    RARCloseArchive(handle);
  }
  RARHANDLE handle = OpenAndExtract(dir / "five.rar", password, dir / "out");
  ASSERT_NE(handle, nullptr);
  RARCloseArchive(handle);
  EXPECT_EQ(FoundInMemory(forms), std::vector<std::string>{}) << "after RARCloseArchive";
}

}  // namespace
