// Nettle, loaded by the first key derivation, decryption or keyed checksum: AES (with the
// processor's AES instructions where it has them), SHA-1, SHA-256, HMAC and PBKDF2. Its
// PBKDF2 keeps the HMAC's inner and outer states between rounds and runs RAR 5's 2^15 rounds
// in a third of the time of a PBKDF2 that sets them up at every round. Loading it only then
// keeps its relocations and page faults out of every process that reads no encrypted archive.
// The calls this library makes go through this table.
#pragma once

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <stdexcept>

namespace unrar::crypto {

struct LibnettleApi {
  decltype(&::nettle_aes128_set_encrypt_key) aes128_set_encrypt_key;
  decltype(&::nettle_aes128_set_decrypt_key) aes128_set_decrypt_key;
  decltype(&::nettle_aes128_encrypt) aes128_encrypt;
  decltype(&::nettle_aes128_decrypt) aes128_decrypt;
  decltype(&::nettle_aes256_set_encrypt_key) aes256_set_encrypt_key;
  decltype(&::nettle_aes256_set_decrypt_key) aes256_set_decrypt_key;
  decltype(&::nettle_aes256_encrypt) aes256_encrypt;
  decltype(&::nettle_aes256_decrypt) aes256_decrypt;
  decltype(&::nettle_cbc_encrypt) cbc_encrypt;
  decltype(&::nettle_cbc_decrypt) cbc_decrypt;
  decltype(&::nettle_sha1_init) sha1_init;
  decltype(&::nettle_sha1_update) sha1_update;
  decltype(&::nettle_sha1_digest) sha1_digest;
  decltype(&::nettle_sha256_init) sha256_init;
  decltype(&::nettle_sha256_update) sha256_update;
  decltype(&::nettle_sha256_digest) sha256_digest;
  decltype(&::nettle_hmac_sha256_set_key) hmac_sha256_set_key;
  decltype(&::nettle_hmac_sha256_update) hmac_sha256_update;
  decltype(&::nettle_hmac_sha256_digest) hmac_sha256_digest;
  decltype(&::nettle_pbkdf2) pbkdf2;
};

// libnettle.so.8 could not be loaded, or lacks a call: nothing can be decrypted.
class LibnettleMissing : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The table, loaded at the first call (safe from any thread). Throws LibnettleMissing.
const LibnettleApi& Libnettle();

}  // namespace unrar::crypto
