/*
 * Switches the calling thread to one shared UTF-8 locale, created on first use and never freed,
 * then back; when neither locale exists, both steps do nothing.
 */
#include "archive/Utf8Locale.h"

namespace unrar {

namespace {

locale_t Utf8Locale() {
  static const locale_t locale = [] {
    locale_t l = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return l != nullptr ? l : ::newlocale(LC_CTYPE_MASK, "en_US.UTF-8", nullptr);
  }();
  return locale;
}

}  // namespace

Utf8LocaleScope::Utf8LocaleScope() {
  if (const locale_t utf8 = Utf8Locale()) previous_ = ::uselocale(utf8);
}

Utf8LocaleScope::~Utf8LocaleScope() {
  if (previous_ != nullptr) ::uselocale(previous_);
}

}  // namespace unrar
