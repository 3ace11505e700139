#pragma once

#include <cstdint>
#include <string>

namespace ov {

// A 31-bit checksum of the file Name, 0 when it cannot be read: two running
// 32-bit sums over its bytes (a += byte, b += a), a xor b xor a mixing
// constant, the low 31 bits kept. It keeps foreign pictures out of the
// splash window, nothing more.
int32_t FileChecksum(const std::string& name);

} // namespace ov
