#pragma once

#include <cstdint>

namespace ov::platform {

// The open-file limit of the process. A common default soft limit (1024) is
// far below its hard limit; work that keeps many files open raises it first.

// Raises the soft limit as far as the hard limit allows, to at most
// kOpenFileCeiling; returns the soft limit then in force (-1 when it cannot
// be read).
int64_t RaiseOpenFileLimit();

// Descriptors the process may still open: the soft limit less those open
// now (0 at the limit; -1 when the limit cannot be read).
int64_t FreeFileDescriptors();

// Enough for every block file of the largest combine, and far from the
// sizes that make per-descriptor tables expensive.
inline constexpr int64_t kOpenFileCeiling = 65536;

} // namespace ov::platform
