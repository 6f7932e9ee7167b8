#include "crypto/Rar5Key.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <utility>

#include "crypto/Libnettle.h"
#include "crypto/Rar3Key.h"
#include "crypto/Wipe.h"

namespace unrar::crypto {

namespace {

// `out` gets PBKDF2-HMAC-SHA256 of one 32-byte block; nothing of the password or the chain
// stays behind on the thread that ran it.
void Pbkdf2(const LibnettleApi& nettle, std::string_view password,
            std::span<const std::uint8_t, 16> salt, std::uint32_t iterations,
            std::array<std::uint8_t, 32>& out) {
  hmac_sha256_ctx mac;
  nettle.hmac_sha256_set_key(&mac, password.size(),
                             reinterpret_cast<const std::uint8_t*>(password.data()));
  nettle.pbkdf2(&mac, reinterpret_cast<nettle_hash_update_func*>(nettle.hmac_sha256_update),
                reinterpret_cast<nettle_hash_digest_func*>(nettle.hmac_sha256_digest),
                SHA256_DIGEST_SIZE, iterations, salt.size(), salt.data(), out.size(), out.data());
  Wipe(mac);
  WipeScratch();
}

// Runs `work` on a thread of its own where one can be started, and otherwise here and now,
// so that a process at its thread limit still derives its keys (one chain after another).
// The thread runs on a stack of this object's own, unmapped when it has ended: the chain's
// state on it (Nettle does not erase its own) goes with it, where a pooled thread stack
// would keep it for the next thread.
template <typename Work>
class Aside {
 public:
  explicit Aside(Work work) : work_(std::move(work)) {
    stack_ = ::mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    pthread_attr_t attributes;
    if (stack_ != MAP_FAILED && ::pthread_attr_init(&attributes) == 0) {
      started_ = ::pthread_attr_setstack(&attributes, stack_, kStackSize) == 0 &&
                 ::pthread_create(&thread_, &attributes, Run, this) == 0;
      ::pthread_attr_destroy(&attributes);
    }
    if (!started_) work_();
  }
  ~Aside() {
    if (started_) ::pthread_join(thread_, nullptr);
    if (stack_ != MAP_FAILED) ::munmap(stack_, kStackSize);
  }
  Aside(const Aside&) = delete;
  Aside& operator=(const Aside&) = delete;

 private:
  // The chain needs a few kilobytes; the rest is for the thread's own records and, under
  // the sanitizers, theirs.
  static constexpr std::size_t kStackSize = 1 << 20;
  static void* Run(void* self) {
    static_cast<Aside*>(self)->work_();
    return nullptr;
  }

  Work work_;
  void* stack_ = MAP_FAILED;
  pthread_t thread_{};
  bool started_ = false;
};

// The first `limit` UTF-16 units' worth of a UTF-8 text, in whole characters: a character
// outside the Basic Multilingual Plane counts two units.
std::string_view CutToUtf16Units(std::string_view utf8, std::size_t limit) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
    units += byte >= 0xF0 ? 2 : 1;
    if (units > limit) return utf8.substr(0, i);
  }
  return utf8;
}

}  // namespace

Rar5Keys DeriveRar5Keys(std::string_view password, std::span<const std::uint8_t, 16> salt,
                        unsigned kdfCount) {
  password = CutToUtf16Units(password, kMaxPasswordUnits);
  const LibnettleApi& nettle = Libnettle();
  const std::uint32_t iterations = std::uint32_t{1} << std::min(kdfCount, kMaxRar5KdfCount);
  Rar5Keys keys;
  std::array<std::uint8_t, 32> checkChain;
  {
    // The three chains differ only in length: they run side by side, so a derivation costs
    // one chain's time where there are cores.
    const Aside hashKey([&] { Pbkdf2(nettle, password, salt, iterations + 16, keys.hashKey); });
    const Aside check([&] { Pbkdf2(nettle, password, salt, iterations + 32, checkChain); });
    Pbkdf2(nettle, password, salt, iterations, keys.key);
  }
  for (std::size_t i = 0; i < checkChain.size(); ++i) keys.check[i % 8] ^= checkChain[i];
  Wipe(checkChain);
  return keys;
}

namespace {

std::array<std::uint8_t, SHA256_DIGEST_SIZE> Sha256(const std::uint8_t* data, std::size_t size) {
  const LibnettleApi& nettle = Libnettle();
  sha256_ctx context;
  nettle.sha256_init(&context);
  nettle.sha256_update(&context, size, data);
  std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest;
  nettle.sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

}  // namespace

bool CheckValueIntact(std::span<const std::uint8_t, 12> stored) {
  const auto digest = Sha256(stored.data(), 8);
  return std::equal(stored.begin() + 8, stored.end(), digest.begin());
}

std::array<std::uint8_t, 12> CheckValueRecord(const std::array<std::uint8_t, 8>& check) {
  std::array<std::uint8_t, 12> record{};
  const auto digest = Sha256(check.data(), check.size());
  std::copy(check.begin(), check.end(), record.begin());
  std::copy_n(digest.begin(), 4, record.begin() + 8);
  return record;
}

}  // namespace unrar::crypto
