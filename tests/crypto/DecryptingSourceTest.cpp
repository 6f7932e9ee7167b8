// The decrypting stream over packed data that arrives in pieces that are not whole AES
// blocks, as a split file's parts do, and the cut at a stored file's size; read in place
// and read ahead.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "crypto/AesCbc.h"
#include "crypto/EntryDecryption.h"

namespace {

using unrar::DecryptingSource;
using unrar::EntryKey;
using unrar::crypto::AesCbc;

// Hands out its bytes in pieces of the given sizes, in turn; fails from `failAt` on.
class PieceSource final : public unrar::PackedSource {
 public:
  PieceSource(std::vector<std::uint8_t> bytes, std::vector<std::size_t> pieces,
              std::size_t failAt = SIZE_MAX)
      : bytes_(std::move(bytes)), pieces_(std::move(pieces)), failAt_(failAt) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override {
    if (next_ >= failAt_) return -1;
    const std::size_t piece = pieces_[turn_++ % pieces_.size()];
    const std::size_t n = std::min({size, piece, bytes_.size() - next_});
    std::copy_n(bytes_.data() + next_, n, buffer);
    next_ += n;
    return static_cast<std::ptrdiff_t>(n);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> pieces_;
  std::size_t failAt_;
  std::size_t next_ = 0;
  std::size_t turn_ = 0;
};

EntryKey TestKey(std::size_t keySize) {
  EntryKey key;
  key.key.resize(keySize);
  std::iota(key.key.begin(), key.key.end(), std::uint8_t{1});
  std::iota(key.iv.begin(), key.iv.end(), std::uint8_t{200});
  return key;
}

std::vector<std::uint8_t> Encrypt(const EntryKey& key, std::vector<std::uint8_t> data) {
  AesCbc(AesCbc::Direction::Encrypt, key.key, key.iv).Update(data.data(), data.size(), data.data());
  return data;
}

std::vector<std::uint8_t> ReadAll(DecryptingSource& source, std::size_t chunk) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buffer(chunk);
  for (std::ptrdiff_t n; (n = source.Read(buffer.data(), buffer.size())) > 0;) {
    out.insert(out.end(), buffer.begin(), buffer.begin() + n);
  }
  return out;
}

// Takes pieces until the end or a failure, which `last` gets (0 or -1).
std::vector<std::uint8_t> ReadAllPieces(DecryptingSource& source, std::size_t size,
                                        std::ptrdiff_t& last) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> buffer(size);
  for (;;) {
    const auto [data, n] = source.ReadPiece(buffer.data(), buffer.size());
    if (n <= 0) {
      last = n;
      return out;
    }
    out.insert(out.end(), data, data + n);
  }
}

std::vector<std::uint8_t> Pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
  return bytes;
}

TEST(DecryptingSource, PiecesAndReadsOfAnySizeGiveThePlainStream) {
  std::vector<std::uint8_t> plain(5008);  // whole AES blocks, as packed data is
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7 + 3);
  struct Case {
    std::size_t keySize;
    std::vector<std::size_t> pieces;
    std::size_t chunk;
  };
  const Case cases[] = {
      {16, {4096}, 4096},      {32, {7316, 10108, 608}, 1000},
      {16, {5, 11, 16, 1}, 3}, {32, {33}, 64 * 1024},
      {16, {4096}, 1},
  };
  for (const Case& c : cases) {
    const EntryKey key = TestKey(c.keySize);
    PieceSource encrypted(Encrypt(key, plain), c.pieces);
    DecryptingSource source(encrypted, key, std::nullopt);
    EXPECT_EQ(ReadAll(source, c.chunk), plain) << c.keySize << " " << c.pieces[0] << " " << c.chunk;
  }
}

TEST(DecryptingSource, LongRunsDecryptedOnSeveralCoresContinueTheStream) {
  // Past the size from which pieces go to other cores, in reads that end inside a block.
  const std::vector<std::uint8_t> plain = Pattern(3 * 1024 * 1024 + 48);
  for (const std::size_t keySize : {16u, 32u}) {
    const EntryKey key = TestKey(keySize);
    PieceSource encrypted(Encrypt(key, plain), {1 << 20, 300'007, 5});
    DecryptingSource source(encrypted, key, std::nullopt);
    EXPECT_TRUE(ReadAll(source, 1 << 20) == plain) << keySize;
  }
}

TEST(DecryptingSource, StoredDataEndsAtItsSizeAndTheFillerIsConsumed) {
  const EntryKey key = TestKey(16);
  std::vector<std::uint8_t> padded(48, 0x5A);
  PieceSource encrypted(Encrypt(key, padded), {7});
  DecryptingSource source(encrypted, key, 37);
  EXPECT_EQ(ReadAll(source, 10), std::vector<std::uint8_t>(37, 0x5A));
  std::uint8_t rest[16];
  EXPECT_EQ(encrypted.Read(rest, sizeof rest), 0);  // nothing left behind the filler
}

TEST(DecryptingSource, LongStoredDataReadAheadEndsAtItsSize) {
  // Past the size read ahead, from pieces that end inside blocks; filler behind the size,
  // within the last block or (damage) runs more. A reader of small pieces gets the data read
  // in place.
  const std::size_t size = 3 * 1024 * 1024 + 37;
  struct Case {
    std::size_t keySize;
    std::vector<std::size_t> pieces;
    std::size_t readSize;
    std::size_t filler;
  };
  const Case cases[] = {
      {16, {1 << 20}, 1 << 20, 11},
      {32, {300'007, 5, 65'536}, 1 << 20, 11},
      {16, {1 << 20}, 1 << 20, 3 * 1024 * 1024 + 11},
      {16, {1 << 20}, 64 * 1024, 11},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> padded = Pattern(size + c.filler);
    const std::vector<std::uint8_t> plain(padded.begin(), padded.begin() + size);
    const EntryKey key = TestKey(c.keySize);
    PieceSource encrypted(Encrypt(key, padded), c.pieces);
    DecryptingSource source(encrypted, key, size);
    std::ptrdiff_t last = 1;
    EXPECT_TRUE(ReadAllPieces(source, c.readSize, last) == plain)
        << c.keySize << " " << c.readSize << " " << c.filler;
    EXPECT_EQ(last, 0);
    std::uint8_t rest[16];
    EXPECT_EQ(encrypted.Read(rest, sizeof rest), 0);  // the filler was consumed
  }
}

TEST(DecryptingSource, ReadAheadPassesOnDamageAndFailures) {
  const EntryKey key = TestKey(32);
  const std::vector<std::uint8_t> plain = Pattern(5 * 1024 * 1024);
  const std::vector<std::uint8_t> encrypted = Encrypt(key, plain);
  {
    // Data cut inside a block: the whole blocks before the cut, then the end.
    PieceSource cut(std::vector<std::uint8_t>(encrypted.begin(), encrypted.end() - 9), {777'777});
    DecryptingSource source(cut, key, plain.size());
    std::ptrdiff_t last = 1;
    const std::vector<std::uint8_t> got = ReadAllPieces(source, 1 << 20, last);
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(got == std::vector<std::uint8_t>(plain.begin(), plain.end() - 16));
  }
  {
    // A read error: the data decrypted before it, then the error.
    PieceSource failing(encrypted, {1 << 20}, 2 * 1024 * 1024);
    DecryptingSource source(failing, key, plain.size());
    std::ptrdiff_t last = 1;
    const std::vector<std::uint8_t> got = ReadAllPieces(source, 1 << 20, last);
    EXPECT_EQ(last, -1);
    EXPECT_TRUE(got == std::vector<std::uint8_t>(plain.begin(), plain.begin() + 2 * 1024 * 1024));
  }
  {
    // The reader stops early: the run decrypting meanwhile ends before the source goes.
    PieceSource whole(encrypted, {1 << 20});
    DecryptingSource source(whole, key, plain.size());
    std::vector<std::uint8_t> buffer(1 << 20);
    const auto [data, n] = source.ReadPiece(buffer.data(), buffer.size());
    ASSERT_EQ(n, 1 << 20);
    EXPECT_TRUE(std::equal(data, data + n, plain.begin()));
  }
}

// Data in parts, as over volumes: a read ends at its part's end, and the step to the next
// part (where the library opens the next volume and calls the caller's volume callback) is
// recorded with the thread that took it.
class PartSource final : public unrar::PackedSource {
 public:
  PartSource(std::vector<std::uint8_t> bytes, std::vector<std::size_t> parts)
      : bytes_(std::move(bytes)), parts_(std::move(parts)), partLeft_(parts_[0]) {}
  std::ptrdiff_t Read(std::uint8_t* buffer, std::size_t size) override {
    if (partLeft_ == 0) {
      if (part_ + 1 == parts_.size()) return 0;
      partLeft_ = parts_[++part_];
      steppedOn.push_back(std::this_thread::get_id());
    }
    const std::size_t n = std::min(size, partLeft_);
    std::copy_n(bytes_.data() + next_, n, buffer);
    next_ += n;
    partLeft_ -= n;
    return static_cast<std::ptrdiff_t>(n);
  }
  std::uint64_t ReadableInThisVolume() const override { return partLeft_; }
  std::vector<std::thread::id> steppedOn;

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::size_t> parts_;
  std::size_t part_ = 0;
  std::size_t partLeft_;
  std::size_t next_ = 0;
};

TEST(DecryptingSource, ReadAheadStepsToTheNextVolumeOnTheCallersThread) {
  const std::vector<std::uint8_t> plain = Pattern(5 * 1024 * 1024 + 48);
  const EntryKey key = TestKey(32);
  // Parts that end inside blocks, one shorter than a run.
  PartSource encrypted(Encrypt(key, plain), {2 * 1024 * 1024 + 7, 300'001, 1024 * 1024 + 5,
                                             plain.size() - 3 * 1024 * 1024 - 300'013});
  DecryptingSource source(encrypted, key, plain.size());
  std::ptrdiff_t last = 1;
  EXPECT_TRUE(ReadAllPieces(source, 1 << 20, last) == plain);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(encrypted.steppedOn, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST(DecryptingSource, TrailingPartialBlockIsDropped) {
  const EntryKey key = TestKey(32);
  std::vector<std::uint8_t> data = Encrypt(key, std::vector<std::uint8_t>(32, 1));
  data.resize(40);  // damage: 8 bytes that are no whole block
  PieceSource encrypted(data, {40});
  DecryptingSource source(encrypted, key, std::nullopt);
  EXPECT_EQ(ReadAll(source, 64), std::vector<std::uint8_t>(32, 1));
}

}  // namespace
