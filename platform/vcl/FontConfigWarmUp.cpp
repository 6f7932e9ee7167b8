#include "FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <future>

namespace vcl {

void BeginFontConfigWarmUp() {
  // A static future's destructor waits for the thread at exit.
  static const std::future<void> warmUp = std::async(std::launch::async, [] { FcInit(); });
}

}  // namespace vcl
