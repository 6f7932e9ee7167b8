// Nettle, loaded by the first RAR 5 key derivation: its PBKDF2 keeps the HMAC's inner and
// outer states between rounds, where libcrypto's sets them up at every one, and runs RAR 5's
// 2^15 rounds in a third of libcrypto's time (5 ms against 18 ms here).
#pragma once

#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include <stdexcept>

namespace unrar::crypto {

struct LibnettleApi {
  decltype(&::nettle_hmac_sha256_set_key) hmac_sha256_set_key;
  decltype(&::nettle_hmac_sha256_update) hmac_sha256_update;
  decltype(&::nettle_hmac_sha256_digest) hmac_sha256_digest;
  decltype(&::nettle_pbkdf2) pbkdf2;
};

// libnettle.so.8 could not be loaded, or lacks a call: no RAR 5 key can be derived.
class LibnettleMissing : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The table, loaded at the first call (safe from any thread). Throws LibnettleMissing.
const LibnettleApi& Libnettle();

}  // namespace unrar::crypto
