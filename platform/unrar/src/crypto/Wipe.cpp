#include "crypto/Wipe.h"

namespace unrar::crypto {

// Deeper than any frame of the hash and cipher calls under the callers (Nettle's PBKDF2,
// HMAC and SHA use well under a kilobyte each).
__attribute__((noinline)) void WipeStackBelow() {
  unsigned char area[16 * 1024];
  explicit_bzero(area, sizeof area);
}

}  // namespace unrar::crypto
