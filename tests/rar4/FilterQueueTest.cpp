#include <gtest/gtest.h>

#include "BitWriter.h"
#include "decode/rar29/FilterQueue.h"

namespace {

using rar4_test::BitWriter;
using unrar::rar4::DecodeResult;
using unrar::rar4::FilterQueue;

// Writes a VM number in its shortest form.
void PutNumber(BitWriter& body, std::uint32_t value) {
  if (value < 16) {
    body.Put(0, 2);
    body.Put(value, 4);
  } else if (value < 256) {
    body.Put(1, 2);
    body.Put(value, 8);
  } else if (value < 65536) {
    body.Put(2, 2);
    body.Put(value, 16);
  } else {
    body.Put(3, 2);
    body.Put(value, 32);
  }
}

// A record that defines a new program from `code` for a block of `length` bytes.
std::vector<std::uint8_t> NewProgramRecord(const std::vector<std::uint8_t>& code,
                                           std::uint32_t length) {
  BitWriter body;
  PutNumber(body, 1);  // program number 0 + 1: the first, new program
  PutNumber(body, 0);  // block start offset
  PutNumber(body, length);
  PutNumber(body, static_cast<std::uint32_t>(code.size()));
  for (const std::uint8_t byte : code) body.Put(byte, 8);
  std::vector<std::uint8_t> record{0x80 | 0x20 | 0x06};  // number, length; body size - 7 follows
  record.push_back(static_cast<std::uint8_t>(body.Bytes().size() - 7));
  record.insert(record.end(), body.Bytes().begin(), body.Bytes().end());
  return record;
}

// Program bytes whose first byte is the XOR of the rest, as the format requires.
std::vector<std::uint8_t> CheckedCode(std::vector<std::uint8_t> rest) {
  std::uint8_t check = 0;
  for (const std::uint8_t byte : rest) check ^= byte;
  rest.insert(rest.begin(), check);
  return rest;
}

std::vector<std::uint8_t> ParseRecord(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = 0;
  std::vector<std::uint8_t> record;
  const bool ok = FilterQueue::ReadRecord(
      [&] { return at < bytes.size() ? static_cast<int>(bytes[at++]) : -1; }, record);
  EXPECT_TRUE(ok);
  EXPECT_EQ(at, bytes.size());
  return record;
}

TEST(FilterQueue, ReportsAProgramThatIsNoStandardFilterAsUnsupported) {
  // Any program we cannot fingerprint (an Itanium filter, a custom VM program) is refused.
  FilterQueue queue;
  const auto record = ParseRecord(NewProgramRecord(CheckedCode({1, 2, 3, 4, 5, 6, 7, 8}), 100));
  EXPECT_EQ(queue.Define(record, 0), DecodeResult::Unsupported);
  EXPECT_TRUE(queue.Empty());
}

TEST(FilterQueue, RejectsDamagedRecords) {
  FilterQueue queue;
  std::vector<std::uint8_t> badCheck = CheckedCode({1, 2, 3, 4, 5});
  badCheck[0] ^= 1;
  EXPECT_EQ(queue.Define(ParseRecord(NewProgramRecord(badCheck, 100)), 0), DecodeResult::BadData);

  // A record that refers to program 5 when none is known.
  BitWriter body;
  PutNumber(body, 6);
  PutNumber(body, 0);
  std::vector<std::uint8_t> unknownNumber{0x80 | 0x01};
  unknownNumber.insert(unknownNumber.end(), body.Bytes().begin(), body.Bytes().end());
  EXPECT_EQ(queue.Define(ParseRecord(unknownNumber), 0), DecodeResult::BadData);

  // A body too short for the fields its flags announce.
  EXPECT_EQ(queue.Define(ParseRecord({0x80 | 0x20 | 0x10 | 0x00, 0x00}), 0), DecodeResult::BadData);
  EXPECT_TRUE(queue.Empty());
}

TEST(FilterQueue, ReadsRecordSizesOfAllThreeForms) {
  for (const std::size_t bodySize : {std::size_t{3}, std::size_t{7 + 200}, std::size_t{300}}) {
    std::vector<std::uint8_t> bytes;
    if (bodySize <= 6) {
      bytes.push_back(static_cast<std::uint8_t>(bodySize - 1));
    } else if (bodySize < 7 + 256) {
      bytes = {0x06, static_cast<std::uint8_t>(bodySize - 7)};
    } else {
      bytes = {0x07, static_cast<std::uint8_t>(bodySize >> 8), static_cast<std::uint8_t>(bodySize)};
    }
    bytes.resize(bytes.size() + bodySize, 0xAB);
    const std::vector<std::uint8_t> record = ParseRecord(bytes);
    EXPECT_EQ(record.size(), 1 + bodySize);
  }
  std::vector<std::uint8_t> record;
  const std::vector<std::uint8_t> cut{0x02, 0x00};
  std::size_t at = 0;
  EXPECT_FALSE(FilterQueue::ReadRecord(
      [&] { return at < cut.size() ? static_cast<int>(cut[at++]) : -1; }, record));
}

}  // namespace
