#include "extract/Extractor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "archive/EntrySource.h"
#include "crypto/EntryDecryption.h"
#include "decode/DecoderChoice.h"
#include "extract/EntryPath.h"
#include "extract/LinkCheck.h"
#include "extract/OpenBeneath.h"

namespace unrar {

namespace {

constexpr std::size_t kCopyBufferSize = 1024 * 1024;
constexpr std::size_t kLinkTargetLimit = 64 * 1024;

class DiscardSink final : public UnpackedSink {
 public:
  bool Write(const std::uint8_t*, std::size_t) override { return true; }
};

// The permission bits a file or folder is created with, under the process's umask: a Unix
// host's own bits without set-ID and sticky bits; for other hosts the read-only attribute.
unsigned CreationMode(const Entry& entry) {
  if (entry.unixHost) return entry.attributes & 0777;
  return (entry.attributes & 0x01) ? 0444 : 0666;
}

// Whether the folder `folder` still has a name: one removed while open has none.
bool StillLinked(int folder) {
  struct stat status {};
  return ::fstat(folder, &status) == 0 && status.st_nlink > 0;
}

// What a stream decoder's result means to the caller.
DecodeStatus StreamStatus(rar4::DecodeResult result) {
  switch (result) {
    case rar4::DecodeResult::Ok:
      return DecodeStatus::Ok;
    case rar4::DecodeResult::BadData:
      return DecodeStatus::BadData;
    case rar4::DecodeResult::ReadError:
      return DecodeStatus::SourceError;
    case rar4::DecodeResult::SinkStopped:
      return DecodeStatus::SinkStopped;
    case rar4::DecodeResult::Unsupported:
      return DecodeStatus::Unsupported;
    case rar4::DecodeResult::NoMemory:
      break;
  }
  return DecodeStatus::NoMemory;
}

}  // namespace

Extractor::Extractor(VolumeSet& volumes) : volumes_(volumes) {}

Extractor::~Extractor() = default;

std::span<std::uint8_t> Extractor::CopyBuffer(std::uint64_t dataSize) {
  const auto wanted =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(dataSize, 1, kCopyBufferSize));
  if (copyBufferSize_ < wanted) {
    copyBuffer_.reset();
    copyBuffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(wanted);
    copyBufferSize_ = wanted;
  }
  return {copyBuffer_.get(), copyBufferSize_};
}

DecodeResult Extractor::CopyStored(PackedSource& packed, UnpackedSink& sink, std::uint64_t limit) {
  const std::span<std::uint8_t> buffer = CopyBuffer(volumes_.entry().packSize);
  DecodeResult result;
  for (;;) {
    const auto [data, n] = packed.ReadPiece(buffer.data(), buffer.size());
    if (n < 0) return {DecodeStatus::SourceError, result.produced};
    if (n == 0) return result;
    if (static_cast<std::uint64_t>(n) > limit - result.produced) {
      return {DecodeStatus::BadData, result.produced};
    }
    if (!sink.Write(data, static_cast<std::size_t>(n))) {
      return {DecodeStatus::SinkStopped, result.produced};
    }
    result.produced += static_cast<std::uint64_t>(n);
  }
}

DecodeResult Extractor::DecodeRar4(Rar4Decoder kind, PackedSource& packed, UnpackedSink& sink) {
  const Entry& entry = volumes_.entry();
  if (!rar4Decoder_ || rar4DecoderKind_ != kind) {
    rar4Decoder_ = MakeRar4Decoder(kind);
    rar4DecoderKind_ = kind;
  }
  CountingSink counted(sink);
  const auto dictionary = static_cast<std::uint32_t>(entry.dictionarySize);
  const bool solid = ContinuesSolidStream(entry, volumes_.main().solid);
  return {StreamStatus(rar4Decoder_->Decode(packed, counted, entry.unpSize, dictionary, solid)),
          counted.count()};
}

DecodeResult Extractor::DecodeRar5(PackedSource& packed, UnpackedSink& sink) {
  const Entry& entry = volumes_.entry();
  if (!rar5Decoder_) rar5Decoder_ = std::make_unique<rar5::Rar50Decoder>();
  CountingSink counted(sink);
  const rar5::FileParameters file{.unpackedSize = entry.unpSize,
                                  .sizeKnown = entry.unpSizeKnown,
                                  .dictionarySize = entry.dictionarySize,
                                  .solid = entry.solid,
                                  .wideDistances = entry.wideDistances};
  return {StreamStatus(rar5Decoder_->Decode(packed, counted, file)), counted.count()};
}

DecodeResult Extractor::Decode(UnpackedSink& sink) {
  EntrySource packed(volumes_);
  checksumKey_ = nullptr;
  return volumes_.entry().encrypted ? DecodeEncrypted(packed, sink) : DecodeFrom(packed, sink);
}

// The decryption layer: the key from the handle's keyring, and the decoders fed with the
// decrypted data. A missing password, or a wrong one that a RAR 5 check value shows, fails
// the file before any data is read (the result's keyFailure says why); otherwise a wrong one shows
// as damaged data.
DecodeResult Extractor::DecodeEncrypted(PackedSource& encrypted, UnpackedSink& sink) {
  const Entry& entry = volumes_.entry();
  // The ciphers before AES, and another encryption version of RAR 5, are not decrypted.
  if (!entry.cipher) return {DecodeStatus::Unsupported, 0};
  const EntryKey key = FindEntryKey(volumes_.keyring(), entry);
  if (key.status != KeyStatus::Ok) {
    return {DecodeStatus::BadData, 0, KeyFailureCode(key.status)};
  }
  checksumKey_ = key.checksumKey;
  std::optional<std::uint64_t> plainLimit;
  if (entry.IsStored()) plainLimit = entry.unpSize;
  DecryptingSource plain(encrypted, key, plainLimit);
  return DecodeFrom(plain, sink);
}

DecodeResult Extractor::DecodeFrom(PackedSource& packed, UnpackedSink& sink) {
  const Entry& entry = volumes_.entry();
  const std::uint64_t limit = entry.unpSizeKnown ? entry.unpSize : UINT64_MAX;
  if (entry.IsStored()) return CopyStored(packed, sink, limit);
  if (entry.format == ArchiveFormat::Rar5) {
    if (entry.unpVer == 0 || entry.method > 5) return {DecodeStatus::Unsupported, 0};
    return DecodeRar5(packed, sink);
  }
  if (entry.method > 5) return {DecodeStatus::Unsupported, 0};
  const Rar4Decoder kind = ChooseRar4Decoder(entry.unpVer);
  if (kind == Rar4Decoder::Unsupported) return {DecodeStatus::Unsupported, 0};
  return DecodeRar4(kind, packed, sink);
}

int Extractor::Verify(const DecodeResult& result, const OutputSink& sink) {
  const Entry& entry = volumes_.entry();
  switch (result.status) {
    case DecodeStatus::Ok:
      break;
    case DecodeStatus::BadData:
      return result.keyFailure != 0 ? result.keyFailure : ERAR_BAD_DATA;
    case DecodeStatus::SourceError:
      return volumes_.error();
    case DecodeStatus::SinkStopped:
      return sink.failure();
    case DecodeStatus::Unsupported:
      return ERAR_UNKNOWN_FORMAT;
    case DecodeStatus::NoMemory:
      return ERAR_NO_MEMORY;
  }
  if (entry.unpSizeKnown && result.produced != entry.unpSize) return ERAR_BAD_DATA;
  // Stored data must fill its packed size exactly; compressed data may leave padding.
  if (entry.IsStored() && !volumes_.DataConsumed()) return ERAR_BAD_DATA;
  if (!sink.checksum().CanCheck()) return ERAR_UNKNOWN_FORMAT;
  const bool matches = checksumKey_
                           ? sink.checksum().MatchesKeyed(volumes_.lastPart(), *checksumKey_)
                           : sink.checksum().Matches(volumes_.lastPart());
  if (!matches) return ERAR_BAD_DATA;
  return 0;
}

int Extractor::Refuse(int code) {
  const int skipped = volumes_.SkipData();
  return skipped != 0 && code == ERAR_ECREATE ? skipped : code;
}

int Extractor::Skip() {
  const Entry& entry = volumes_.entry();
  // In a solid stream the next file needs this one's history: decode it and drop the data.
  if (!entry.IsStored() && (volumes_.main().solid || entry.solid)) {
    DiscardSink discard;
    if (Decode(discard).status == DecodeStatus::SourceError) return volumes_.error();
  }
  return volumes_.SkipData();
}

int Extractor::Test() {
  OutputSink sink(volumes_.entry(), dataCallback_);
  return Verify(Decode(sink), sink);
}

int Extractor::ExtractFile(int folder, const std::string& leaf) {
  const Entry& entry = volumes_.entry();
  PendingFile file;
  if (!file.Create(folder, CreationMode(entry), &destination_.unnamedFiles())) {
    return Refuse(ERAR_ECREATE);
  }
  OutputSink sink(entry, dataCallback_);
  sink.WriteTo(&file);
  if (const int code = Verify(Decode(sink), sink)) {
    file.Discard();
    return code;
  }
  return file.Commit(leaf, entry.mtimeNs);
}

int Extractor::ExtractSymlink(int folder, const std::vector<std::string>& folders,
                              const std::string& leaf) {
  const Entry& entry = volumes_.entry();
  std::string target = entry.linkTarget;
  if (entry.IsRar4Symlink()) {
    // RAR 4 keeps the target as the entry's data.
    std::vector<std::uint8_t> data;
    OutputSink sink(entry, nullptr);
    sink.KeepIn(&data, kLinkTargetLimit);
    if (const int code = Verify(Decode(sink), sink)) return code;
    target.assign(data.begin(), data.end());
  }
  if (!entry.unixHost) std::replace(target.begin(), target.end(), '\\', '/');
  if (!LinkStaysInside(destination_.root(), folders, target)) return Refuse(ERAR_ECREATE);
  if (const int code = volumes_.SkipData()) return code;
  return PlaceSymlink(folder, leaf, target);
}

int Extractor::ExtractCopyOrHardLink(const std::string& destination,
                                     const std::vector<std::string>& folders,
                                     const std::string& leaf) {
  const Entry& entry = volumes_.entry();
  const auto source = EntryPathComponents(entry.linkTarget);
  if (!source) return Refuse(ERAR_ECREATE);
  const std::vector<std::string> sourceFolders(source->begin(), source->end() - 1);
  // The source is an earlier entry of this archive: a file the user had is never served.
  if (!placedNames_.Placed(destination, sourceFolders, source->back())) {
    return Refuse(ERAR_ECREATE);
  }
  const int opened = destination_.OpenFolder(sourceFolders, false);
  const int sourceFolder = opened < 0 ? -1 : ::fcntl(opened, F_DUPFD_CLOEXEC, 0);
  if (sourceFolder < 0) return Refuse(ERAR_ECREATE);
  int code = ERAR_ECREATE;
  const int folder = destination_.OpenFolder(folders, true);
  if (folder >= 0 && entry.link == LinkKind::HardLink) {
    // A second name for a symbolic link is a symbolic link there: it has to stay inside too.
    code = PlaceHardLink(sourceFolder, source->back(), folder, leaf,
                         [&](int linkFolder, const std::string& linked) {
                           return HardLinkMayStay(destination_.root(), folders, linkFolder, linked);
                         });
  } else if (folder >= 0) {
    // A file copy reproduces an earlier entry's data from the file extracted for it: a
    // regular file, never what a link points at, never a FIFO that would block the read.
    const int in = OpenBeneath(sourceFolder, source->back().c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    const bool regular = in >= 0 && ::fstat(in, &status) == 0 && S_ISREG(status.st_mode);
    PendingFile file;
    if (regular && file.Create(folder, CreationMode(entry))) {
      code = 0;
      const std::span<std::uint8_t> buffer = CopyBuffer(static_cast<std::uint64_t>(status.st_size));
      for (ssize_t n; code == 0 && (n = ::read(in, buffer.data(), buffer.size())) != 0;) {
        if (n < 0)
          code = ERAR_EREAD;
        else if (!file.Write(buffer.data(), static_cast<std::size_t>(n)))
          code = ERAR_EWRITE;
      }
      if (code == 0) {
        code = file.Commit(leaf, entry.mtimeNs);
      }
    }
    if (in >= 0) ::close(in);
  }
  ::close(sourceFolder);
  return code != 0 ? Refuse(code) : volumes_.SkipData();
}

int Extractor::Extract(const std::string& destPath, const std::string& destName,
                       const std::string& localName) {
  const Entry& entry = volumes_.entry();
  std::vector<std::string> components;
  std::string destinationFolder;
  if (!destName.empty()) {
    // The caller chose the output name itself: it is taken as given.
    const std::size_t slash = destName.find_last_of('/');
    destinationFolder = slash == std::string::npos ? "" : destName.substr(0, slash + 1);
    if (!destination_.Select(destinationFolder)) return Refuse(ERAR_ECREATE);
    components.push_back(destName.substr(slash == std::string::npos ? 0 : slash + 1));
  } else {
    auto inside = EntryPathComponents(localName);
    if (!inside || !destination_.Select(destPath)) return Refuse(ERAR_ECREATE);
    components = std::move(*inside);
  }

  // A symbolic link to a folder has the folder flag too (Windows archives): it is the link.
  if (entry.isDirectory && entry.link != LinkKind::Symlink) {
    // Writing a file into a folder that was removed fails by itself; a folder entry needs
    // the look, or a removed destination would pass as installed.
    const int folder = destination_.OpenFolder(components, true);
    if (folder < 0 || !StillLinked(folder)) return Refuse(ERAR_ECREATE);
    // A folder the user had keeps its mode; one of this run's stays writable for its files.
    if (entry.unixHost && destination_.CreatedByThisRun(folder)) {
      ::fchmod(folder, (CreationMode(entry) & ~destination_.umask()) | 0700);
    }
    return volumes_.SkipData();
  }

  // Different stored names that come out as one name here (an 8-bit name beside the same
  // name in UTF-8): the later one is refused rather than replacing the earlier. The same
  // stored name again replaces it, as archivers do.
  const std::string leaf = components.back();
  components.pop_back();
  if (!destName.empty()) return ExtractNonFolder(destinationFolder, components, leaf);
  if (placedNames_.TakenByAnother(destPath, components, leaf, entry.storedName)) {
    return Refuse(ERAR_ECREATE);
  }
  const int code = ExtractNonFolder(destPath, components, leaf);
  if (code == 0) placedNames_.Record(destPath, components, leaf, entry.storedName);
  return code;
}

int Extractor::ExtractNonFolder(const std::string& destination,
                                const std::vector<std::string>& folders, const std::string& leaf) {
  const Entry& entry = volumes_.entry();
  if (entry.unsupportedLink) return Refuse(ERAR_ECREATE);
  if (entry.link == LinkKind::HardLink || entry.link == LinkKind::FileCopy) {
    return ExtractCopyOrHardLink(destination, folders, leaf);
  }
  const int folder = destination_.OpenFolder(folders, true);
  if (folder < 0) return Refuse(ERAR_ECREATE);
  if (entry.link == LinkKind::Symlink || entry.IsRar4Symlink()) {
    return ExtractSymlink(folder, folders, leaf);
  }
  return ExtractFile(folder, leaf);
}

}  // namespace unrar
