// Reading a module file whole, refusing what cannot be a module before reading it.
#pragma once

#include <cstdint>
#include <vector>

namespace midas {

// Larger than any module a tracker writes; keeps a wrong file from filling the memory.
constexpr std::uint64_t kMaxModuleFileSize = 64u << 20;

// Reads the regular file `fileName` into `contents`. Returns MIDAS_OK or one of
// MIDAS_ERR_FILE_OPEN, MIDAS_ERR_NOT_A_FILE, MIDAS_ERR_FILE_TOO_LARGE, MIDAS_ERR_FILE_READ,
// MIDAS_ERR_OUT_OF_MEMORY. Never blocks on a FIFO or a device.
std::int32_t ReadModuleFile(const char* fileName, std::vector<std::uint8_t>& contents);

}  // namespace midas
