/*
 * Loads Nettle's HMAC-SHA256 and PBKDF2 functions into a table on first use, in the same way as
 * the libcrypto table.
 */
#include "crypto/Libnettle.h"

#include <optional>

#include "RuntimeLibrary.h"

namespace unrar::crypto {

namespace {

std::optional<LibnettleApi> Load() {
  return OpenTable<LibnettleApi>("libnettle.so.8", [](void* library, LibnettleApi& api) {
    return Bind(library, "nettle_hmac_sha256_set_key", api.hmac_sha256_set_key) &&
           Bind(library, "nettle_hmac_sha256_update", api.hmac_sha256_update) &&
           Bind(library, "nettle_hmac_sha256_digest", api.hmac_sha256_digest) &&
           Bind(library, "nettle_pbkdf2", api.pbkdf2);
  });
}

}  // namespace

const LibnettleApi& Libnettle() {
  // The outcome is kept for the life of the process, a failed load included.
  static const std::optional<LibnettleApi> loaded = Load();
  if (!loaded) throw LibnettleMissing("libnettle.so.8 cannot be loaded");
  return *loaded;
}

}  // namespace unrar::crypto
