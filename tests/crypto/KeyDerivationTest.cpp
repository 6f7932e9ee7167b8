// The key derivations and keyed checksums against values computed independently: the format
// notes' test vectors, and values worked out once with Python's hashlib and hmac from the
// format notes alone (a separate SHA-1 round loop with the long-password rule for RAR 4,
// hashlib.pbkdf2_hmac for RAR 5), pasted here.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "crypto/ChecksumTweak.h"
#include "crypto/Keyring.h"
#include "crypto/Rar3Key.h"
#include "crypto/Rar5Key.h"

namespace {

using namespace unrar::crypto;

template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes) {
  std::string out;
  char digits[3];
  for (std::uint8_t byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02x", byte);
    out += digits;
  }
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> Bytes(const std::string& hex) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i)
    out[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return out;
}

struct Rar3Case {
  std::u16string password;
  std::string salt, key, iv;
  bool oldSha1 = true;
};

TEST(KeyDerivation, Rar3KeyAndIvMatchIndependentValues) {
  const Rar3Case cases[] = {
      // The format notes' vector (fixture rar4_encrypted.rar, b.txt).
      {u"password", "be021b9a792a8a55", "a52c5531cd3f94c7cc75332f91aadcfc",
       "b45e05c74948ed33f28b0ad47ad43937"},
      // 41 UTF-16 units: the seed is longer than a SHA-1 block and changes from round to round.
      {u"Correct horse battery staple, twice over!", "0011223344556677",
       "97d73d7bb00deead1a68dd64890f57d5", "ceae0b75537d433dcd5eb0d09d45f195"},
      // The same as a fixed SHA-1 derives it (archives of encryption version 36 and later).
      {u"Correct horse battery staple, twice over!", "0011223344556677",
       "009b7809f107db5a5d87416b3384d9d9", "ce3d80cfb50d40d2d3b1582c43d4f606", false},
      // Letters beyond ASCII, one of them outside Latin-1.
      {u"Gr\u00fc\u00dfe, J\u00fcrgen \u20ac", "a1b2c3d4e5f60718",
       "63cb6a2411b9d73a8e42db27c73d2391", "fe2e26801c443a7f6415abe9c0495ec8"},
  };
  for (const Rar3Case& c : cases) {
    const Rar3Key key = DeriveRar3Key(c.password, Bytes<8>(c.salt), c.oldSha1);
    EXPECT_EQ(Hex(key.key), c.key) << c.salt;
    EXPECT_EQ(Hex(key.iv), c.iv) << c.salt;
  }
}

struct Rar5Case {
  std::string password, salt;
  unsigned count;
  std::string key, hashKey, check;
};

TEST(KeyDerivation, Rar5KeysAndCheckValueMatchIndependentValues) {
  const Rar5Case cases[] = {
      // The format notes' vector (fixture rar5_encrypted_headers.rar).
      {"password", "680bb0d0a7c8bda1de74a77132349b19", 15,
       "45205d57b3fb4d39c7e35ad67c84185be35af1c9be8878f6a8529440df769ec2",
       "b40845cc0ebabbffc424ff6d24ab530e183b8bc6aa39b0a6828cd7e914f4ebe1", "b70a82183b27b900"},
      {"Gr\xC3\xBC\xC3\x9F"
       "e, J\xC3\xBCrgen \xE2\x82\xAC",
       "00112233445566778899aabbccddeeff", 10,
       "e4b9371b0833f8ef9df869290b3797dc029361ffc356573fd72f7f671521cd4d",
       "0c6189be2c140b5235cb3e026ce82faab38b87efbdadc2ed9bd14fcd91d3dc18", "8bdb138e393f0e04"},
  };
  for (const Rar5Case& c : cases) {
    const Rar5Keys keys = DeriveRar5Keys(c.password, Bytes<16>(c.salt), c.count);
    EXPECT_EQ(Hex(keys.key), c.key) << c.salt;
    EXPECT_EQ(Hex(keys.hashKey), c.hashKey) << c.salt;
    EXPECT_EQ(Hex(keys.check), c.check) << c.salt;
  }
}

// A password of `length` letters and digits, the same for every length up to it.
std::string LongPassword(std::size_t length) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += alphabet[(i * 7 + 3) % alphabet.size()];
  return text;
}

std::u16string Units(const std::string& ascii) { return {ascii.begin(), ascii.end()}; }

// Both formats count the first 127 UTF-16 units of a password: 128 and 200 characters derive
// what 127 derive (Python's values for those 127), 126 do not. A character beyond the Basic
// Multilingual Plane is two units, and RAR 5 drops one that would end past the 127th.
TEST(KeyDerivation, OnlyTheFirst127Utf16UnitsOfAPasswordCount) {
  const auto salt3 = Bytes<8>("0011223344556677");
  const auto salt5 = Bytes<16>("00112233445566778899aabbccddeeff");
  const std::string oldKey127 = Hex(DeriveRar3Key(Units(LongPassword(127)), salt3, true).key);
  for (const std::size_t length : {126u, 127u, 128u, 200u}) {
    const std::string password = LongPassword(length);
    const Rar3Key rar3 = DeriveRar3Key(Units(password), salt3, false);
    const Rar5Keys rar5 = DeriveRar5Keys(password, salt5, 10);
    const bool counted = length >= 127;
    EXPECT_EQ(Hex(rar3.key) == "1aad81d60e2aa1d4095180a00c310de5", counted) << length;
    EXPECT_EQ(Hex(rar3.iv) == "812e81e29c0ce7cb306fac2709800b4c", counted) << length;
    EXPECT_EQ(Hex(rar5.key) == "0d3fa9c22d908295d1fde239db1071153c1eca298680b4469b7d45adf156fd7e",
              counted)
        << length;
    // The old SHA-1 of archives without an encryption version, whose seed changes from round
    // to round, is cut the same way.
    EXPECT_EQ(Hex(DeriveRar3Key(Units(password), salt3, true).key) == oldKey127, counted) << length;
  }
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  const auto rar5Key = [&](const std::string& password) {
    return Hex(DeriveRar5Keys(password, salt5, 10).key);
  };
  EXPECT_NE(rar5Key(LongPassword(125) + face), rar5Key(LongPassword(125)));  // 127 units
  EXPECT_EQ(rar5Key(LongPassword(126) + face), rar5Key(LongPassword(126)));  // 128 units
}

TEST(KeyDerivation, CheckValueRecordIsRecognisedAndDamageIsNot) {
  const auto record = CheckValueRecord(Bytes<8>("b70a82183b27b900"));
  EXPECT_TRUE(CheckValueIntact(record));
  for (std::size_t i : {0u, 7u, 8u, 11u}) {
    auto damaged = record;
    damaged[i] ^= 0x01;
    EXPECT_FALSE(CheckValueIntact(damaged)) << "byte " << i;
  }
}

TEST(KeyDerivation, KeyedChecksumsMatchHmacSha256Folding) {
  std::array<std::uint8_t, 32> hashKey{};
  std::array<std::uint8_t, 32> digest{};
  for (std::size_t i = 0; i < 32; ++i) {
    hashKey[i] = static_cast<std::uint8_t>(i);
    digest[i] = static_cast<std::uint8_t>(100 + i);
  }
  EXPECT_EQ(TweakCrc32(hashKey, 0xc5b7e6a2), 0x4c13653bu);
  EXPECT_EQ(Hex(TweakBlake2sp(hashKey, digest)),
            "1cb9dbd028774bae7ba8e2fd9890a3d6836fb24774fc337a7d56ee8f7436d62e");
}

TEST(Keyring, KeysAreDerivedOncePerSaltAndDroppedWithThePassword) {
  unrar::Keyring keyring;
  const auto salt = Bytes<8>("be021b9a792a8a55");
  const auto otherSalt = Bytes<8>("0011223344556677");
  EXPECT_EQ(keyring.Rar3(salt, true).status, unrar::KeyStatus::NoPassword);
  keyring.SetPassword("password");
  const Rar3Key* first = keyring.Rar3(salt, true).key;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Hex(first->key), "a52c5531cd3f94c7cc75332f91aadcfc");
  EXPECT_EQ(keyring.Rar3(salt, true).key, first);  // the cached key, not a second derivation
  EXPECT_NE(Hex(keyring.Rar3(otherSalt, true).key->key), Hex(first->key));
  keyring.SetPassword("password");  // the same again keeps what was derived
  EXPECT_EQ(keyring.Rar3(salt, true).key, first);
  EXPECT_EQ(keyring.derivations(), 2u);
  keyring.SetPassword("another");
  EXPECT_NE(Hex(keyring.Rar3(salt, true).key->key), "a52c5531cd3f94c7cc75332f91aadcfc");
  keyring.SetPassword("");
  EXPECT_EQ(keyring.Rar5(Bytes<16>("680bb0d0a7c8bda1de74a77132349b19"), 15, std::nullopt).status,
            unrar::KeyStatus::NoPassword);
}

std::array<std::uint8_t, 16> NumberedSalt(unsigned n) {
  std::array<std::uint8_t, 16> salt{};
  salt[0] = static_cast<std::uint8_t>(n);
  return salt;
}

// The check value that `password` gives for `salt` at count 1.
std::array<std::uint8_t, 12> CheckValueOf(const std::string& password,
                                          const std::array<std::uint8_t, 16>& salt) {
  return CheckValueRecord(unrar::crypto::DeriveRar5Keys(password, salt, 1).check);
}

TEST(Keyring, AWrongPasswordCostsOneDerivationAndSaltsAreCappedPerHandle) {
  unrar::Keyring keyring;
  keyring.SetPassword("wrong");
  for (unsigned n = 0; n < 20; ++n) {
    EXPECT_EQ(keyring.Rar5(NumberedSalt(n), 1, CheckValueOf("right", NumberedSalt(n))).status,
              unrar::KeyStatus::WrongPassword)
        << n;
  }
  EXPECT_EQ(keyring.derivations(), 1u) << "refuted once, it derives no more";

  keyring.SetPassword("right");
  for (unsigned n = 0; n < unrar::Keyring::kMaxSalts; ++n) {
    EXPECT_EQ(keyring.Rar5(NumberedSalt(n), 1, CheckValueOf("right", NumberedSalt(n))).status,
              unrar::KeyStatus::Ok)
        << n;
  }
  // Right for the salts before it, it is not refuted by a salt of another password.
  const auto other = NumberedSalt(unrar::Keyring::kMaxSalts - 1);
  keyring.SetPassword("right");
  EXPECT_EQ(keyring.Rar5(other, 1, CheckValueOf("third", other)).status,
            unrar::KeyStatus::WrongPassword);
  EXPECT_EQ(keyring.Rar5(NumberedSalt(0), 1, std::nullopt).status, unrar::KeyStatus::Ok);
  EXPECT_EQ(keyring.Rar5(NumberedSalt(100), 1, std::nullopt).status,
            unrar::KeyStatus::TooManySalts);
  EXPECT_EQ(keyring.Rar3(Bytes<8>("0011223344556677"), false).status,
            unrar::KeyStatus::TooManySalts);
  EXPECT_EQ(keyring.derivations(), 1u + unrar::Keyring::kMaxSalts);

  // A damaged check value says nothing: the key is handed out.
  auto damaged = CheckValueOf("right", NumberedSalt(1));
  damaged[11] ^= 1;
  keyring.SetPassword("wrong");
  EXPECT_EQ(keyring.Rar5(NumberedSalt(1), 1, damaged).status, unrar::KeyStatus::Ok);
}

}  // namespace
