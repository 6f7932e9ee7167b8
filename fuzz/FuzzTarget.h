// The entry point every fuzz target defines: libFuzzer calls it with each input, and the
// replay program (ReplayMain.cpp) with each saved one. A fault aborts through the sanitizers
// or std::abort; the return value is always 0.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
