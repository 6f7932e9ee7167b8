// The entry point every fuzz target defines: libFuzzer calls it with each input, and the
// replay program (ReplayMain.cpp) with each saved one. A fault aborts through the sanitizers
// or std::abort. The return value is 0, or -1 for an input that the target skipped (libFuzzer
// then keeps it out of the corpus).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
