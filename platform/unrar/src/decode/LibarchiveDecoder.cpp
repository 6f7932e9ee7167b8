#include "decode/LibarchiveDecoder.h"

#include <archive.h>
#include <archive_entry.h>

#include <deque>
#include <utility>
#include <vector>

#include "RuntimeLibrary.h"
#include "archive/Rar5Writing.h"
#include "archive/Utf8Locale.h"

namespace unrar {

namespace {

constexpr std::uint8_t kRar5Marker[] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x01, 0x00};

// A RAR 5 header of `type` whose type-specific fields are `fields`.
void PutRar5Header(std::vector<std::uint8_t>& out, std::uint64_t type,
                   const std::vector<std::uint8_t>& fields) {
  std::vector<std::uint8_t> body;
  PutVint(body, type);
  PutVint(body, 0);  // no extra area, no data
  body.insert(body.end(), fields.begin(), fields.end());
  const std::vector<std::uint8_t> header = Rar5Header(body);
  out.insert(out.end(), header.begin(), header.end());
}

// The signature and main header that start our stream.
void PutArchiveStart(std::vector<std::uint8_t>& out, bool volume, bool solid) {
  out.insert(out.end(), std::begin(kRar5Marker), std::end(kRar5Marker));
  std::vector<std::uint8_t> fields;
  PutVint(fields, (volume ? 0x0001 : 0) | (solid ? 0x0004 : 0));
  PutRar5Header(out, 1, fields);
}

// What follows an entry's data in our stream. libarchive reads a few bytes beyond the data
// before it has finished the entry; in a solid stream the next entry's header is not known
// yet at that point, so blocks that libarchive skips give it room to look ahead. For RAR 5
// these are headers of a type no version defines, marked "skip if unknown", without a body
// (libarchive 3.6.2 skips only their type and flags fields).
void PutGap(std::vector<std::uint8_t>& out) {
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t sized[] = {2, 0x3F, 0x04};  // size, type, flags
    PutLe(out, Crc32(sized, sizeof sized), 4);
    out.insert(out.end(), std::begin(sized), std::end(sized));
  }
}

}  // namespace

// The libarchive functions the decoder calls, looked up when the first RAR 5 compressed file
// needs them: libarchive and what it pulls in (libxml2, ICU, the compression libraries)
// would otherwise be loaded and relocated for every archive. The library stays loaded for
// the rest of the process, since an unload could pull ICU and libxml2 from under their own
// exit handlers.
struct LibarchiveDecoder::Api {
  decltype(&archive_read_new) readNew = nullptr;
  decltype(&archive_read_free) readFree = nullptr;
  decltype(&archive_read_support_format_rar5) supportRar5 = nullptr;
  decltype(&archive_read_open) readOpen = nullptr;
  decltype(&archive_read_next_header) nextHeader = nullptr;
  decltype(&archive_read_data_block) dataBlock = nullptr;

  static std::unique_ptr<Api> Load(const std::string& library) {
    std::optional<Api> api = OpenTable<Api>(library.c_str(), [](void* handle, Api& table) {
      return Bind(handle, "archive_read_new", table.readNew) &&
             Bind(handle, "archive_read_free", table.readFree) &&
             Bind(handle, "archive_read_support_format_rar5", table.supportRar5) &&
             Bind(handle, "archive_read_open", table.readOpen) &&
             Bind(handle, "archive_read_next_header", table.nextHeader) &&
             Bind(handle, "archive_read_data_block", table.dataBlock);
    });
    return api ? std::make_unique<Api>(*api) : nullptr;
  }
};

struct LibarchiveDecoder::Session {
  explicit Session(const Api& api) : api(api) {}

  const Api& api;
  archive* reader = nullptr;
  bool solid = false;
  PackedSource* packed = nullptr;  // the data of the entry being fed
  bool dataDone = true;            // all of its data has been handed over
  // Bytes of our making (and data read behind them) not yet handed over; libarchive holds
  // on to what a read returned until its next read, so that is kept apart in `served`.
  std::vector<std::uint8_t> queued;
  std::vector<std::uint8_t> served;
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(64 * 1024);
  bool sourceFailed = false;
  // The continuation headers of a split file, each to go in at the offset in the entry's
  // data where its part begins. The volume set reports a part before its data is read, but
  // decrypted data ends a part only with the first bytes of the next (one CBC stream whose
  // parts need not be whole blocks), so the offset, not the moment, places the header.
  std::deque<std::pair<std::uint64_t, std::vector<std::uint8_t>>> continuations;
  std::uint64_t partsEnd = 0;  // where the part after the last one reported begins
  std::uint64_t dataRead = 0;  // of the entry's data

  ~Session() {
    if (reader != nullptr) api.readFree(reader);
  }

  void Queue(const std::vector<std::uint8_t>& bytes) {
    queued.insert(queued.end(), bytes.begin(), bytes.end());
  }

  la_ssize_t Read(const void** out) {
    if (queued.empty() && !dataDone) {
      const std::ptrdiff_t n = packed->Read(buffer.data(), buffer.size());
      if (n < 0) {
        sourceFailed = true;
        return ARCHIVE_FATAL;
      }
      if (n == 0) {
        dataDone = true;
        std::vector<std::uint8_t> gap;
        PutGap(gap);
        Queue(gap);
      } else if (queued.empty() && !ReachesContinuation(n)) {
        // No volume change: hand the data over without a copy.
        dataRead += static_cast<std::uint64_t>(n);
        *out = buffer.data();
        return n;
      } else {
        QueueData(static_cast<std::size_t>(n));
      }
    }
    served.swap(queued);
    queued.clear();
    *out = served.data();
    return static_cast<la_ssize_t>(served.size());
  }

  bool ReachesContinuation(std::ptrdiff_t n) const {
    return !continuations.empty() &&
           continuations.front().first <= dataRead + static_cast<std::uint64_t>(n);
  }

  // Queues `n` bytes of `buffer`, with the continuation headers that fall among them.
  void QueueData(std::size_t n) {
    std::size_t at = 0;
    while (!continuations.empty() && continuations.front().first <= dataRead + (n - at)) {
      const auto before = static_cast<std::size_t>(continuations.front().first - dataRead);
      queued.insert(queued.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at),
                    buffer.begin() + static_cast<std::ptrdiff_t>(at + before));
      dataRead += before;
      at += before;
      Queue(continuations.front().second);
      continuations.pop_front();
    }
    queued.insert(queued.end(), buffer.begin() + static_cast<std::ptrdiff_t>(at),
                  buffer.begin() + static_cast<std::ptrdiff_t>(n));
    dataRead += n - at;
  }

  static la_ssize_t ReadCallback(archive*, void* self, const void** out) {
    return static_cast<Session*>(self)->Read(out);
  }
};

LibarchiveDecoder::LibarchiveDecoder(std::string library) : library_(std::move(library)) {}
LibarchiveDecoder::~LibarchiveDecoder() = default;

void LibarchiveDecoder::Reset() { session_.reset(); }

DecodeResult LibarchiveDecoder::Decode(VolumeSet& volumes, PackedSource& packed, UnpackedSink& sink,
                                       std::uint64_t limit) {
  if (!api_ && !apiTried_) {
    apiTried_ = true;
    api_ = Api::Load(library_);
  }
  if (!api_) return {DecodeStatus::Unsupported, 0};
  const Utf8LocaleScope utf8;
  const Entry& entry = volumes.entry();
  const bool continues = entry.solid && session_ != nullptr;
  if (!continues) {
    session_ = std::make_unique<Session>(*api_);
    session_->solid = volumes.main().solid || entry.solid;
    std::vector<std::uint8_t> start;
    PutArchiveStart(start, entry.splitAfter, session_->solid);
    session_->Queue(start);
  }
  Session& session = *session_;
  session.Queue(entry.rawHeader);
  session.packed = &packed;
  session.dataDone = false;
  session.continuations.clear();
  session.partsEnd = entry.packSize;
  session.dataRead = 0;
  volumes.SetContinuationListener([&session](const Entry& part) {
    // libarchive 3.6.2 reads a compressed file's next part straight from the continuation
    // header; an end header or a signature in between it takes for a damaged header.
    session.continuations.emplace_back(session.partsEnd, part.rawHeader);
    session.partsEnd += part.packSize;
  });

  DecodeResult result;
  auto finish = [&](DecodeStatus status) {
    volumes.SetContinuationListener(nullptr);
    session.packed = nullptr;
    session.dataDone = true;
    if (status != DecodeStatus::Ok) session_.reset();
    result.status = status;
    return result;
  };
  auto failure = [&]() {
    return session.sourceFailed ? DecodeStatus::SourceError : DecodeStatus::BadData;
  };

  if (!continues) {
    session.reader = api_->readNew();
    if (session.reader == nullptr) return finish(DecodeStatus::NoMemory);
    api_->supportRar5(session.reader);
    if (api_->readOpen(session.reader, &session, nullptr, &Session::ReadCallback, nullptr) !=
        ARCHIVE_OK) {
      return finish(failure());
    }
  }
  archive_entry* header = nullptr;
  const int opened = api_->nextHeader(session.reader, &header);
  if (opened != ARCHIVE_OK && opened != ARCHIVE_WARN) return finish(failure());

  // Encrypted data ends in filler that libarchive would take for one more block: stop when
  // the whole file has come.
  const bool fillerFollows = entry.encrypted && entry.unpSizeKnown;
  while (!fillerFollows || result.produced < limit) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int r = api_->dataBlock(session.reader, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return finish(failure());
    if (size == 0) continue;
    if (offset < 0 || static_cast<std::uint64_t>(offset) != result.produced ||
        size > limit - result.produced) {
      return finish(DecodeStatus::BadData);
    }
    if (!sink.Write(static_cast<const std::uint8_t*>(block), size)) {
      return finish(DecodeStatus::SinkStopped);
    }
    result.produced += size;
  }
  return finish(DecodeStatus::Ok);
}

}  // namespace unrar
