// Gives the calling thread a UTF-8 LC_CTYPE for the scope's lifetime and then restores the
// thread's own. libarchive converts RAR names with the current locale and fails on Unicode
// names under "C"; the caller's locale must not decide whether decoding works.
#pragma once

#include <locale.h>

#include <clocale>

namespace unrar {

class Utf8LocaleScope {
 public:
  Utf8LocaleScope();
  ~Utf8LocaleScope();
  Utf8LocaleScope(const Utf8LocaleScope&) = delete;
  Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

 private:
  locale_t previous_ = nullptr;
};

}  // namespace unrar
