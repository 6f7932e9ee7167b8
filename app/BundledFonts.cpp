/*
 * Points fontconfig at a bundled configuration through the process environment.
 */
#include "BundledFonts.h"

#include <cstdlib>
#include <filesystem>

#include "os/ModuleFileName.h"

void UseBundledFonts() {
  const std::filesystem::path config =
      std::filesystem::path(os::GetModuleFileName()).parent_path() / "fonts.conf";
  // Makes a failed lookup count as no file instead of throwing.
  std::error_code error;
  if (std::filesystem::is_regular_file(config, error))
    setenv("FONTCONFIG_FILE", config.c_str(), /*overwrite=*/0);
}
