#include "crypto/Libnettle.h"

#include <dlfcn.h>

#include <optional>

#include "RuntimeLibrary.h"

namespace unrar::crypto {

namespace {

std::optional<LibnettleApi> Load() {
  void* library = ::dlopen("libnettle.so.8", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return std::nullopt;
  LibnettleApi api{};
  const bool bound = Bind(library, "nettle_hmac_sha256_set_key", api.hmac_sha256_set_key) &&
                     Bind(library, "nettle_hmac_sha256_update", api.hmac_sha256_update) &&
                     Bind(library, "nettle_hmac_sha256_digest", api.hmac_sha256_digest) &&
                     Bind(library, "nettle_pbkdf2", api.pbkdf2);
  if (!bound) {
    ::dlclose(library);
    return std::nullopt;
  }
  return api;  // stays loaded for the rest of the process
}

}  // namespace

const LibnettleApi& Libnettle() {
  static const std::optional<LibnettleApi> loaded = Load();
  if (!loaded) throw LibnettleMissing("libnettle.so.8 cannot be loaded");
  return *loaded;
}

}  // namespace unrar::crypto
