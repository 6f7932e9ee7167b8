/*
 * Fills a table of libcrypto function pointers once per process and hands out a reference to it.
 * The other code here calls OpenSSL through that table, so a missing library shows up as an
 * exception at the first use of cryptography and not when the program starts.
 */
#include "crypto/Libcrypto.h"

#include <optional>

#include "RuntimeLibrary.h"

namespace unrar::crypto {

namespace {

std::optional<LibcryptoApi> Load() {
  return OpenTable<LibcryptoApi>("libcrypto.so.3", [](void* library, LibcryptoApi& api) {
    // The chain stops at the first symbol that fails to bind. A call added to the table's struct
    // needs a line here too, or its pointer is never set.
    return Bind(library, "EVP_CIPHER_CTX_new", api.EVP_CIPHER_CTX_new) &&
           Bind(library, "EVP_CIPHER_CTX_free", api.EVP_CIPHER_CTX_free) &&
           Bind(library, "EVP_CIPHER_CTX_set_padding", api.EVP_CIPHER_CTX_set_padding) &&
           Bind(library, "EVP_CIPHER_CTX_get_updated_iv", api.EVP_CIPHER_CTX_get_updated_iv) &&
           Bind(library, "EVP_CipherInit_ex", api.EVP_CipherInit_ex) &&
           Bind(library, "EVP_CipherUpdate", api.EVP_CipherUpdate) &&
           Bind(library, "EVP_DecryptInit_ex", api.EVP_DecryptInit_ex) &&
           Bind(library, "EVP_DecryptUpdate", api.EVP_DecryptUpdate) &&
           Bind(library, "EVP_aes_128_cbc", api.EVP_aes_128_cbc) &&
           Bind(library, "EVP_aes_256_cbc", api.EVP_aes_256_cbc) &&
           Bind(library, "EVP_MD_CTX_new", api.EVP_MD_CTX_new) &&
           Bind(library, "EVP_MD_CTX_free", api.EVP_MD_CTX_free) &&
           Bind(library, "EVP_MD_CTX_copy_ex", api.EVP_MD_CTX_copy_ex) &&
           Bind(library, "EVP_DigestInit_ex", api.EVP_DigestInit_ex) &&
           Bind(library, "EVP_DigestUpdate", api.EVP_DigestUpdate) &&
           Bind(library, "EVP_DigestFinal_ex", api.EVP_DigestFinal_ex) &&
           Bind(library, "EVP_sha1", api.EVP_sha1) && Bind(library, "EVP_sha256", api.EVP_sha256) &&
           Bind(library, "HMAC", api.HMAC) && Bind(library, "SHA256", api.SHA256);
  });
}

}  // namespace

const LibcryptoApi& Libcrypto() {
  // The static is initialised once, and other threads wait for it meanwhile. An empty result is
  // kept as well, so after a failed load each later call throws without trying again.
  static const std::optional<LibcryptoApi> loaded = Load();
  if (!loaded) throw LibcryptoMissing("libcrypto.so.3 cannot be loaded");
  return *loaded;
}

}  // namespace unrar::crypto
