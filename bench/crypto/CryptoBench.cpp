// crypto_bench: what decryption adds to an extraction. One large stored file, written by
// mkrar once with a password and once without, is extracted by libunrar.so from each
// archive in turn; the ratio is the encrypted time over the unencrypted one.
//
//   crypto_bench [--quick] [--json PATH] [TEMP-FOLDER]
//
// Cases: rar4_aes (AES-128) and rar5_aes (AES-256, keyed checksums); 512 MiB, or 64 MiB with
// --quick. The files are written to disk and checked against their CRC32 as always.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchCase.h"
#include "RarWriter.h"
#include "unrar.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "bench password";

// Extracts every file; exits on a failure, so no broken run is timed.
void Extract(const fs::path& archive, const fs::path& into, bool withPassword) {
  std::string name = archive.string();
  std::string destination = into.string();
  RAROpenArchiveData open{};
  open.ArcName = name.data();
  open.OpenMode = RAR_OM_EXTRACT;
  RARHANDLE handle = RAROpenArchive(&open);
  if (handle == nullptr) {
    std::fprintf(stderr, "crypto_bench: cannot open %s (%u)\n", name.c_str(), open.OpenResult);
    std::exit(1);
  }
  std::string password = kPassword;
  if (withPassword) RARSetPassword(handle, password.data());
  RARHeaderData header{};
  int code = 0;
  while ((code = RARReadHeader(handle, &header)) == 0) {
    if (const int result = RARProcessFile(handle, RAR_EXTRACT, destination.data(), nullptr)) {
      std::fprintf(stderr, "crypto_bench: %s failed with %d\n", header.FileName, result);
      std::exit(1);
    }
  }
  RARCloseArchive(handle);
  if (code != ERAR_END_ARCHIVE) std::exit(1);
}

void RunCase(const bench::Options& options, const fs::path& work, const std::string& name,
             mkrar::Format format) {
  mkrar::Item item;
  item.name = "payload.bin";
  item.size = (options.quick ? 64ull : 512ull) << 20;
  mkrar::Options plain;
  plain.format = format;
  mkrar::Options encrypted = plain;
  encrypted.password = kPassword;
  const fs::path plainArchive = work / (name + "_plain.rar");
  const fs::path encryptedArchive = work / (name + "_encrypted.rar");
  mkrar::WriteArchive(plainArchive.string(), {item}, plain);
  mkrar::WriteArchive(encryptedArchive.string(), {item}, encrypted);

  const fs::path out = work / "out";
  // Writing half a gigabyte to disk spreads single runs by ±10 %: more rounds, and the ratio
  // taken round by round.
  const auto times = bench::TimesInTurns(
      {[&] { Extract(encryptedArchive, out, true); }, [&] { Extract(plainArchive, out, false); }},
      [&](std::size_t) { fs::remove_all(out); }, options.quick ? 5 : 11);
  fs::remove_all(out);
  fs::remove(plainArchive);
  fs::remove(encryptedArchive);

  bench::CaseResult result;
  result.name = name;
  result.peer = "unencrypted";
  bench::SetPairedTimes(result, times[0], times[1]);
  result.target = 1.10;
  bench::Report(options, result);
}

}  // namespace

int main(int argc, char** argv) {
  const bench::Options options = bench::ParseOptions(argc, argv);
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      ++i;
    } else if (arg != "--quick") {
      base = arg;
    }
  }
  std::string pattern = (base / "crypto-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "crypto_bench: cannot make a folder in %s\n", base.c_str());
    return 1;
  }
  const fs::path work = pattern;
  RunCase(options, work, "rar4_aes", mkrar::Format::Rar4);
  RunCase(options, work, "rar5_aes", mkrar::Format::Rar5);
  fs::remove_all(work);
  return 0;
}
