// Erasing secrets where they lie: explicit_bzero, which the compiler may not drop as a dead
// store, over objects and over the stack that key derivations and ciphers have used; and the
// vector registers that AES and hash instructions leave keys and states in, which the next
// call resolved at its first use, or the next thread started, would save on a stack.
#pragma once

#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

namespace unrar::crypto {

template <typename T>
void Wipe(T& object) {
  static_assert(std::is_trivially_copyable_v<T>);
  explicit_bzero(&object, sizeof object);
}

// The whole allocation, not only the bytes in use: a shrunk text keeps its old ones there.
template <typename Char>
void Wipe(std::basic_string<Char>& text) {
  explicit_bzero(text.data(), text.capacity() * sizeof(Char));
  text.clear();
}

inline void Wipe(std::vector<unsigned char>& bytes) {
  if (bytes.capacity() > 0) explicit_bzero(bytes.data(), bytes.capacity());
  bytes.clear();
}

// Zeroes the vector registers.
void WipeVectorRegisters();
// Zeroes the vector registers and the stack below the caller's frame, where the calls it made
// (a library's hash rounds and their buffers, which it does not erase) have left their data.
void WipeScratch();

}  // namespace unrar::crypto
