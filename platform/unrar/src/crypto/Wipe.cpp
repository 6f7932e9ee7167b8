#include "crypto/Wipe.h"

namespace unrar::crypto {

#define UNRAR_ZERO_ZMM(n) "vpxord %%zmm" #n ", %%zmm" #n ", %%zmm" #n "\n\t"
#define UNRAR_ZERO_XMM(n) "pxor %%xmm" #n ", %%xmm" #n "\n\t"

// Every vector register is caller-saved, so nothing the caller keeps lives in them here.
__attribute__((noinline)) void WipeVectorRegisters() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512f")) {
    asm volatile(
        UNRAR_ZERO_ZMM(0) UNRAR_ZERO_ZMM(1) UNRAR_ZERO_ZMM(2) UNRAR_ZERO_ZMM(3) UNRAR_ZERO_ZMM(4)
            UNRAR_ZERO_ZMM(5) UNRAR_ZERO_ZMM(6) UNRAR_ZERO_ZMM(7) UNRAR_ZERO_ZMM(8)
                UNRAR_ZERO_ZMM(9) UNRAR_ZERO_ZMM(10) UNRAR_ZERO_ZMM(11) UNRAR_ZERO_ZMM(12)
                    UNRAR_ZERO_ZMM(13) UNRAR_ZERO_ZMM(14) UNRAR_ZERO_ZMM(15) UNRAR_ZERO_ZMM(16)
                        UNRAR_ZERO_ZMM(17) UNRAR_ZERO_ZMM(18) UNRAR_ZERO_ZMM(19) UNRAR_ZERO_ZMM(20)
                            UNRAR_ZERO_ZMM(21) UNRAR_ZERO_ZMM(22) UNRAR_ZERO_ZMM(23)
                                UNRAR_ZERO_ZMM(24) UNRAR_ZERO_ZMM(25) UNRAR_ZERO_ZMM(26)
                                    UNRAR_ZERO_ZMM(27) UNRAR_ZERO_ZMM(28) UNRAR_ZERO_ZMM(29)
                                        UNRAR_ZERO_ZMM(30) UNRAR_ZERO_ZMM(31) "vzeroupper" ::
                                            : "memory");
  } else if (__builtin_cpu_supports("avx")) {
    asm volatile("vzeroall" ::: "memory");
  } else {
    asm volatile(UNRAR_ZERO_XMM(0) UNRAR_ZERO_XMM(1) UNRAR_ZERO_XMM(2) UNRAR_ZERO_XMM(3)
                     UNRAR_ZERO_XMM(4) UNRAR_ZERO_XMM(5) UNRAR_ZERO_XMM(6) UNRAR_ZERO_XMM(7)
                         UNRAR_ZERO_XMM(8) UNRAR_ZERO_XMM(9) UNRAR_ZERO_XMM(10) UNRAR_ZERO_XMM(11)
                             UNRAR_ZERO_XMM(12) UNRAR_ZERO_XMM(13) UNRAR_ZERO_XMM(14)
                                 UNRAR_ZERO_XMM(15)::
                                     : "memory");
  }
#endif
}

// Deeper than any frame of the hash and cipher calls under the callers (Nettle's PBKDF2,
// HMAC and SHA use well under a kilobyte each).
__attribute__((noinline)) void WipeScratch() {
  // The registers first: a call resolved on its first use saves them on the stack.
  WipeVectorRegisters();
  unsigned char area[16 * 1024];
  explicit_bzero(area, sizeof area);
}

}  // namespace unrar::crypto
