// Standard CRC-32 (reflected polynomial 0xEDB88320, initial and final inversion).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvu {

// Continues `crc` (0 to start) over the data.
uint32_t crc32_update(uint32_t crc, const void* data, size_t length);

}  // namespace tolvu
