// libcrypto (OpenSSL 3), loaded by the first key derivation or decryption: the library is
// 4 MB of code whose relocations and page faults, at every load, doubled the time of a whole
// process on a small unencrypted archive. The calls this library makes go through this table.
#pragma once

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace unrar::crypto {

struct LibcryptoApi {
  decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
  decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
  decltype(&::EVP_CIPHER_CTX_set_padding) EVP_CIPHER_CTX_set_padding;
  decltype(&::EVP_CIPHER_CTX_get_updated_iv) EVP_CIPHER_CTX_get_updated_iv;
  decltype(&::EVP_CipherInit_ex) EVP_CipherInit_ex;
  decltype(&::EVP_CipherUpdate) EVP_CipherUpdate;
  decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
  decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
  decltype(&::EVP_aes_128_cbc) EVP_aes_128_cbc;
  decltype(&::EVP_aes_256_cbc) EVP_aes_256_cbc;
  decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
  decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
  decltype(&::EVP_MD_CTX_copy_ex) EVP_MD_CTX_copy_ex;
  decltype(&::EVP_DigestInit_ex) EVP_DigestInit_ex;
  decltype(&::EVP_DigestUpdate) EVP_DigestUpdate;
  decltype(&::EVP_DigestFinal_ex) EVP_DigestFinal_ex;
  decltype(&::EVP_sha1) EVP_sha1;
  decltype(&::EVP_sha256) EVP_sha256;
  decltype(&::HMAC) HMAC;
  decltype(&::SHA256) SHA256;
};

// libcrypto.so.3 could not be loaded, or lacks a call: nothing can be decrypted.
class LibcryptoMissing : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The table, loaded at the first call (safe from any thread). Throws LibcryptoMissing.
const LibcryptoApi& Libcrypto();

}  // namespace unrar::crypto
