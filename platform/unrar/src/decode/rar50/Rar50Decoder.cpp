#include "decode/rar50/Rar50Decoder.h"

#include <algorithm>
#include <vector>

#include "decode/WindowedFile.h"
#include "decode/rar29/Window.h"
#include "decode/rar50/BlockReader.h"
#include "decode/rar50/Filters.h"
#include "decode/rar50/LzDecoder.h"

namespace unrar::rar5 {

namespace {

// The smallest window: room for a short stream's matches and its filter ranges.
constexpr std::uint64_t kMinWindow = 256u << 10;
// Room left in the window beyond the output not yet handed over: more than one match.
constexpr std::uint64_t kMargin = 2 * LzDecoder::kMaxMatch;
// How far decoding runs ahead of the output, while no filter waits, before the output catches
// up: large pieces for the sink.
constexpr std::uint64_t kStep = 4u << 20;

}  // namespace

struct Rar50Decoder::State {
  rar4::Window window;
  LzDecoder lz;
  FilterQueue filters;
  rar4::SolidChain chain;
  std::vector<std::uint8_t> filterData;
  std::vector<std::uint8_t> filterScratch;

  // One file's run.
  UnpackedSink* out = nullptr;
  std::uint64_t fileStart = 0;
  std::uint64_t fileEnd = 0;  // UINT64_MAX while the size is unknown
  std::uint64_t flushed = 0;  // window position up to which output has been made

  DecodeResult Start(const FileParameters& file);
  DecodeResult DecodeFile(BlockReader& blocks, bool sizeKnown);
  DecodeResult DecodeBlock(BlockReader& blocks, const BlockHeader& header);
  // Hands the output over as far as the window holds it, running each filter once its range
  // is whole. With `end`, the file is complete: filters cut short by it run on what there is.
  DecodeResult Flush(bool end);
  DecodeResult RunFilter(std::uint64_t available);
};

Rar50Decoder::Rar50Decoder() : state_(std::make_unique<State>()) {}
Rar50Decoder::~Rar50Decoder() = default;

DecodeResult Rar50Decoder::Decode(PackedSource& in, UnpackedSink& out, const FileParameters& file) {
  State& s = *state_;
  DecodeResult result = s.Start(file);
  if (result != DecodeResult::Ok) return result;
  s.out = &out;
  s.fileStart = s.window.Position();
  s.flushed = s.fileStart;
  s.fileEnd = file.sizeKnown ? s.fileStart + file.unpackedSize : UINT64_MAX;
  s.filters.Clear();
  BlockReader blocks(in);
  result = s.DecodeFile(blocks, file.sizeKnown);
  s.chain.Finish(result);
  s.out = nullptr;
  return result;
}

DecodeResult Rar50Decoder::State::Start(const FileParameters& file) {
  const std::uint64_t before = chain.Continues(file.solid) ? window.Position() : 0;
  // No match reaches further back than the stream's first byte, so a stream shorter than the
  // dictionary needs a window of its own length only, and room beside, as a filter may hold
  // all its output back; a longer one (or one of unknown size) has the dictionary, which no
  // valid filter range exceeds half of.
  const std::uint64_t stream =
      file.sizeKnown ? before + std::min(file.unpackedSize, UINT64_MAX - before) : UINT64_MAX;
  const std::uint64_t need = stream < file.dictionarySize ? stream + kMargin : file.dictionarySize;
  return chain.BeginFile(file.solid, window, std::max(need, kMinWindow), [&] {
    lz.Reset(file.wideDistances ? kWideDistanceSymbols : kDistanceSymbols);
  });
}

DecodeResult Rar50Decoder::State::DecodeFile(BlockReader& blocks, bool sizeKnown) {
  for (bool first = true;; first = false) {
    BlockHeader header;
    bool endOfData = false;
    DecodeResult result = blocks.Next(header, endOfData);
    // An empty file may come without any packed data.
    if (first && endOfData && sizeKnown && fileEnd == fileStart) return DecodeResult::Ok;
    if (result != DecodeResult::Ok) return result;
    result = DecodeBlock(blocks, header);
    if (result != DecodeResult::Ok) return result;
    if (header.last) break;
  }
  const DecodeResult result = Flush(true);
  if (result != DecodeResult::Ok) return result;
  return !sizeKnown || window.Position() == fileEnd ? DecodeResult::Ok : DecodeResult::BadData;
}

DecodeResult Rar50Decoder::State::DecodeBlock(BlockReader& blocks, const BlockHeader& header) {
  BlockBits bits(blocks.Data(), header.bits);
  DecodeResult result = lz.StartBlock(bits, header.hasTables);
  if (result != DecodeResult::Ok) return result;
  if (bits.Overrun()) return DecodeResult::BadData;
  while (!bits.AtEnd()) {
    // Decoding never overwrites output not yet handed over; while a filter waits for its
    // range, it may use all that room. One symbol past the file's end is enough to see that
    // the data is too long.
    const std::uint64_t room = flushed + window.Size() - kMargin;
    const std::uint64_t limit = std::min({filters.Empty() ? flushed + kStep : room, room,
                                          fileEnd == UINT64_MAX ? UINT64_MAX : fileEnd + 1});
    result = lz.Decode(bits, window, filters, limit);
    if (result != DecodeResult::Ok) return result;
    if (window.Position() > fileEnd) return DecodeResult::BadData;
    result = Flush(false);
    if (result != DecodeResult::Ok) return result;
    // Output waits for a filter range that the window cannot hold whole: damaged data.
    if (flushed + window.Size() - kMargin <= window.Position()) return DecodeResult::BadData;
  }
  return DecodeResult::Ok;
}

DecodeResult Rar50Decoder::State::Flush(bool end) {
  const std::uint64_t available = window.Position();
  while (flushed < available) {
    std::uint64_t to = available;
    if (!filters.Empty()) {
      const Filter& filter = filters.Front();
      if (filter.start <= flushed) {
        // A range that began before the output could not be filtered whole: damage.
        if (filter.start < flushed) return DecodeResult::BadData;
        if (available < filter.start + filter.length && !end) break;
        const DecodeResult result = RunFilter(available);
        if (result != DecodeResult::Ok) return result;
        continue;
      }
      to = std::min(to, filter.start);
    }
    if (!rar4::EmitWindow(window, *out, flushed, to)) return DecodeResult::SinkStopped;
    flushed = to;
  }
  // Filters whose ranges start after the file's data do nothing.
  if (end) filters.Clear();
  return DecodeResult::Ok;
}

DecodeResult Rar50Decoder::State::RunFilter(std::uint64_t available) {
  const Filter filter = filters.Front();
  filters.PopFront();
  const std::uint64_t length = std::min<std::uint64_t>(filter.length, available - filter.start);
  filterData.resize(length);
  for (std::uint64_t done = 0; done < length;) {
    const std::uint64_t offset = (filter.start + done) & (window.Size() - 1);
    const std::uint64_t piece = std::min(length - done, window.Size() - offset);
    std::copy_n(window.At(filter.start + done), piece, filterData.data() + done);
    done += piece;
  }
  UndoFilter(filter, filterData, filter.start - fileStart, filterScratch);
  if (!out->Write(filterData.data(), filterData.size())) return DecodeResult::SinkStopped;
  flushed = filter.start + length;
  return DecodeResult::Ok;
}

}  // namespace unrar::rar5
