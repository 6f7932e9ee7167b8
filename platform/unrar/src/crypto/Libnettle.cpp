/*
 * Fills a table of Nettle's functions from the shared library at run time and hands out the one
 * copy to every caller. The first call to Libnettle() does the loading, and later calls reuse its
 * outcome, whether that was a table or a failure.
 */
#include "crypto/Libnettle.h"

#include <optional>

#include "RuntimeLibrary.h"

namespace unrar::crypto {

namespace {

std::optional<LibnettleApi> Load() {
  return OpenTable<LibnettleApi>("libnettle.so.8", [](void* library, LibnettleApi& api) {
    // The strings are the exported names, to which Nettle's headers map the short ones by macro.
    // The chain stops at the first name that does not bind, so a partly filled table never counts
    // as a success.
    return Bind(library, "nettle_aes128_set_encrypt_key", api.aes128_set_encrypt_key) &&
           Bind(library, "nettle_aes128_set_decrypt_key", api.aes128_set_decrypt_key) &&
           Bind(library, "nettle_aes128_encrypt", api.aes128_encrypt) &&
           Bind(library, "nettle_aes128_decrypt", api.aes128_decrypt) &&
           Bind(library, "nettle_aes256_set_encrypt_key", api.aes256_set_encrypt_key) &&
           Bind(library, "nettle_aes256_set_decrypt_key", api.aes256_set_decrypt_key) &&
           Bind(library, "nettle_aes256_encrypt", api.aes256_encrypt) &&
           Bind(library, "nettle_aes256_decrypt", api.aes256_decrypt) &&
           Bind(library, "nettle_cbc_encrypt", api.cbc_encrypt) &&
           Bind(library, "nettle_cbc_decrypt", api.cbc_decrypt) &&
           Bind(library, "nettle_sha1_init", api.sha1_init) &&
           Bind(library, "nettle_sha1_update", api.sha1_update) &&
           Bind(library, "nettle_sha1_digest", api.sha1_digest) &&
           Bind(library, "nettle_sha256_init", api.sha256_init) &&
           Bind(library, "nettle_sha256_update", api.sha256_update) &&
           Bind(library, "nettle_sha256_digest", api.sha256_digest) &&
           Bind(library, "nettle_hmac_sha256_set_key", api.hmac_sha256_set_key) &&
           Bind(library, "nettle_hmac_sha256_update", api.hmac_sha256_update) &&
           Bind(library, "nettle_hmac_sha256_digest", api.hmac_sha256_digest) &&
           Bind(library, "nettle_pbkdf2", api.pbkdf2);
  });
}

}  // namespace

const LibnettleApi& Libnettle() {
  // A failed load is remembered as an empty optional: later calls throw again without another
  // attempt.
  static const std::optional<LibnettleApi> loaded = Load();
  if (!loaded) throw LibnettleMissing("libnettle.so.8 cannot be loaded");
  return *loaded;
}

}  // namespace unrar::crypto
