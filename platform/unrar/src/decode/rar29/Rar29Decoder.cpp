#include "decode/rar29/Rar29Decoder.h"

#include <algorithm>
#include <vector>

#include "decode/rar29/BitReader.h"
#include "decode/rar29/FilterQueue.h"
#include "decode/rar29/LzDecoder.h"
#include "decode/rar29/PpmdBlockDecoder.h"
#include "decode/rar29/StandardFilters.h"
#include "decode/rar29/Window.h"

namespace unrar::rar4 {

namespace {

constexpr std::uint32_t kMaxDictionary = 4u << 20;
// A filtered block (up to 0x3C000 bytes) stays in the window until it is whole, so the window
// is never smaller than this, whatever the dictionary.
constexpr std::uint32_t kMinWindow = 0x40000;
// Room for the longest single write of a block decoder (a PPMd match of 255 + 32 bytes)
// between two checks of its limit.
constexpr std::uint32_t kWriteMargin = 512;
// Output goes to the sink in blocks of at most this size.
constexpr std::uint64_t kOutputBlock = 1u << 20;

}  // namespace

struct Rar29Decoder::State {
  Window window;
  LzDecoder lz;
  PpmdBlockDecoder ppmd;
  FilterQueue filters;
  bool inPpmdBlock = false;
  bool blockContinues = false;  // the next file of a solid stream goes on with the current block
  bool started = false;         // a stream has begun that a solid file could continue
  bool broken = false;          // a file of the stream failed: its history is lost
  std::uint64_t flushed = 0;    // window position up to which output has been made
  std::vector<std::uint8_t> filterData;
  std::vector<std::uint8_t> filterOutput;

  // One file's run.
  UnpackedSink* out = nullptr;
  std::uint64_t fileStart = 0;
  std::uint64_t fileEnd = 0;

  DecodeResult Start(std::uint32_t dictionarySize, std::uint64_t unpackedSize, bool solid);
  DecodeResult DecodeFile(BitReader& bits);
  DecodeResult ReadBlockHeader(BitReader& bits);
  // After a file's data ended by its size: reads the end marks that may follow it.
  void ReadTrailingEnd(BitReader& bits);
  std::uint64_t MaxAhead() const {
    return std::min<std::uint64_t>(window.Size() - kWriteMargin, kOutputBlock);
  }
  DecodeResult Flush();
  DecodeResult Emit(std::uint64_t from, std::uint64_t to);
  // Runs the first pending filter (and those chained to it) and outputs the result.
  DecodeResult RunFilters();
  void ApplyFilter(const PendingFilter& filter);
};

Rar29Decoder::Rar29Decoder() : state_(std::make_unique<State>()) {}
Rar29Decoder::~Rar29Decoder() = default;

DecodeResult Rar29Decoder::Decode(PackedSource& in, UnpackedSink& out, std::uint64_t unpackedSize,
                                  std::uint32_t dictionarySize, bool solid) {
  State& s = *state_;
  DecodeResult result = s.Start(dictionarySize, unpackedSize, solid);
  if (result != DecodeResult::Ok) return result;

  BitReader bits(in);
  s.out = &out;
  s.fileStart = s.window.Position();
  s.fileEnd = s.fileStart + unpackedSize;
  if (unpackedSize == 0) {
    // Nothing to produce. A file that opens an LZ block still opens it for the files after
    // it; if its bytes do not make one, the next file has to bring its own.
    if (!s.blockContinues) {
      s.blockContinues = s.ReadBlockHeader(bits) == DecodeResult::Ok && !s.inPpmdBlock;
    }
    return DecodeResult::Ok;
  }

  result = s.DecodeFile(bits);
  if (result == DecodeResult::BadData && bits.ReadFailed()) result = DecodeResult::ReadError;
  s.broken = result != DecodeResult::Ok;
  return result;
}

DecodeResult Rar29Decoder::State::Start(std::uint32_t dictionarySize, std::uint64_t unpackedSize,
                                        bool solid) {
  const bool continues = solid && started;
  // No match reaches further back than the stream's first byte, so a stream shorter than the
  // dictionary needs no more window than its own length; a solid file counts the files before
  // it, whose history it may use.
  const std::uint64_t streamSize = unpackedSize + (continues ? window.Position() : 0);
  const std::uint32_t dictionary = std::min(dictionarySize, kMaxDictionary);
  const std::uint32_t windowSize = std::max(
      static_cast<std::uint32_t>(std::min<std::uint64_t>(dictionary, streamSize)), kMinWindow);
  // A solid file with nothing before it (only stored files came first) starts the stream.
  if (continues) {
    if (broken) return DecodeResult::BadData;
    if (window.Grow(windowSize)) return DecodeResult::Ok;
    broken = true;
    return DecodeResult::NoMemory;
  }
  started = false;
  broken = false;
  if (!window.Reset(windowSize)) return DecodeResult::NoMemory;
  started = true;
  lz.Reset();
  ppmd.Reset();
  filters.Reset();
  inPpmdBlock = false;
  blockContinues = false;
  flushed = 0;
  return DecodeResult::Ok;
}

DecodeResult Rar29Decoder::State::ReadBlockHeader(BitReader& bits) {
  bits.AlignToByte();
  inPpmdBlock = bits.Read(1) == 1;
  return inPpmdBlock ? ppmd.ReadHeader(bits) : lz.ReadTables(bits);
}

DecodeResult Rar29Decoder::State::DecodeFile(BitReader& bits) {
  if (!blockContinues) {
    const DecodeResult result = ReadBlockHeader(bits);
    if (result != DecodeResult::Ok) return result;
  }
  blockContinues = false;

  bool endMarked = false;
  while (!endMarked && window.Position() < fileEnd) {
    const std::uint64_t limit = std::min(fileEnd, flushed + MaxAhead());
    BlockEnd end;
    DecodeResult result = inPpmdBlock ? ppmd.Decode(bits, window, filters, limit, end)
                                      : lz.Decode(bits, window, filters, limit, end);
    if (result != DecodeResult::Ok) return result;
    if (end == BlockEnd::NewBlock) {
      result = ReadBlockHeader(bits);
      if (result != DecodeResult::Ok) return result;
    } else if (end == BlockEnd::EndOfData) {
      endMarked = true;
      blockContinues = !inPpmdBlock && lz.TablesKept();
    }
    result = Flush();
    if (result != DecodeResult::Ok) return result;
    // Output waits for a filtered block that cannot fit in the window: damaged data.
    if (window.Position() < fileEnd && flushed + MaxAhead() <= window.Position()) {
      return DecodeResult::BadData;
    }
  }
  if (!endMarked) ReadTrailingEnd(bits);
  if (flushed < fileEnd) return DecodeResult::BadData;
  flushed = window.Position();
  return DecodeResult::Ok;
}

void Rar29Decoder::State::ReadTrailingEnd(BitReader& bits) {
  // A file that ends by its size leaves an LZ block open for the next file, unless a trailing
  // end marker says otherwise.
  if (!inPpmdBlock) {
    lz.ReadTrailingEndMarker(bits);
    blockContinues = lz.TablesKept();
    return;
  }
  // A PPMd block is not carried over: the range decoder cannot continue into the next file's
  // fresh stream. The archiver ends the file's PPMd data with ESC, 2 and then a small LZ
  // block that holds only an LZ end of data; its table is the base of the next one sent as
  // changes, and its end marker says whether the next file brings a block header.
  if (!ppmd.ReadEndMarker() || !bits.HasDataBits(8)) return;
  if (ReadBlockHeader(bits) == DecodeResult::Ok && !inPpmdBlock) {
    lz.ReadTrailingEndMarker(bits);
    blockContinues = lz.TablesKept();
  }
}

DecodeResult Rar29Decoder::State::Emit(std::uint64_t from, std::uint64_t to) {
  while (from < to) {
    const std::uint64_t offset = from & (window.Size() - 1);
    const std::uint64_t piece = std::min(to - from, window.Size() - offset);
    if (!out->Write(window.At(from), piece)) return DecodeResult::SinkStopped;
    from += piece;
  }
  return DecodeResult::Ok;
}

DecodeResult Rar29Decoder::State::Flush() {
  const std::uint64_t available = std::min(window.Position(), fileEnd);
  while (flushed < available) {
    std::uint64_t to = available;
    if (!filters.Empty()) {
      const PendingFilter& filter = filters.Front();
      if (filter.start < flushed) return DecodeResult::BadData;
      if (filter.start == flushed) {
        if (window.Position() < filter.start + filter.length) break;
        const DecodeResult result = RunFilters();
        if (result != DecodeResult::Ok) return result;
        continue;
      }
      to = std::min(to, filter.start);
    }
    const DecodeResult result = Emit(flushed, to);
    if (result != DecodeResult::Ok) return result;
    flushed = to;
  }
  return DecodeResult::Ok;
}

void Rar29Decoder::State::ApplyFilter(const PendingFilter& filter) {
  const std::span<std::uint8_t> data(filterData);
  const std::uint32_t parameter = filter.registers[0];
  if (filter.kind == FilterKind::E8 || filter.kind == FilterKind::E8E9) {
    // The filters see positions within the file, counted from its first byte.
    UndoE8(data, static_cast<std::uint32_t>(filter.start - fileStart),
           filter.kind == FilterKind::E8E9);
    return;
  }
  filterOutput.assign(data.size(), 0);
  if (filter.kind == FilterKind::Delta) UndoDelta(data, filterOutput, parameter);
  if (filter.kind == FilterKind::Rgb) UndoRgb(data, filterOutput, parameter, filter.registers[1]);
  if (filter.kind == FilterKind::Audio) UndoAudio(data, filterOutput, parameter);
  filterData.swap(filterOutput);
}

DecodeResult Rar29Decoder::State::RunFilters() {
  const PendingFilter first = filters.Front();
  filterData.resize(first.length);
  for (std::uint32_t i = 0; i < first.length; ++i) filterData[i] = *window.At(first.start + i);
  // Filters of the same block and size run one on the output of the other.
  do {
    ApplyFilter(filters.Front());
    filters.PopFront();
  } while (!filters.Empty() && filters.Front().start == first.start &&
           filters.Front().length == first.length);

  const std::uint64_t size = std::min<std::uint64_t>(first.length, fileEnd - first.start);
  if (size != 0 && !out->Write(filterData.data(), size)) return DecodeResult::SinkStopped;
  flushed = first.start + first.length;
  return DecodeResult::Ok;
}

}  // namespace unrar::rar4
