#pragma once

#include "vcl/SystemColors.h"

#include <array>
#include <cstdint>

namespace ov {

// The program's colour schemes: nine tables of 22 system colours, scheme 0
// the colours found at start and schemes 1 to 8 derived from it. The main
// window's scheme menu numbers them differently; here they are numbered by
// table:
//   0 "Normal"  1 "Gray 1"  2 "Gray 2"  3 "Red 1"  4 "Red 2"
//   5 "Dark"    6 "Orange 1"  7 "Orange 2"  8 "Relaxing"
// Writing a table (ApplySysColorScheme, Look.h) changes the system colours of
// the program's windows.

inline constexpr int32_t kSchemeElementCount = 22;
inline constexpr int32_t kSchemeCount = 9;
using TSchemeTable = std::array<vcl::TColor, kSchemeElementCount>;

// The system-colour numbers of the table entries, in order; button highlight
// comes twice (entries 5 and 16).
extern const std::array<int32_t, kSchemeElementCount> kSchemeElements;
// The Windows defaults, "Reset" puts them into scheme 0.
extern const TSchemeTable kDefaultSchemeTable;

// Scheme N (1..8) derived from the saved colours of scheme 0; scheme 0 is
// Saved itself.
TSchemeTable DeriveSysColorScheme(int32_t n, const TSchemeTable& saved);

// Reads the current system colours into scheme 0 and derives schemes 1 to 8.
void BuildSysColorSchemes();
// Table N (0..8); scheme 0 for any other N.
const TSchemeTable& SysColorScheme(int32_t n);
// Scheme 0 becomes the default table (schemes 1 to 8 stay as derived).
void RestoreSysColorTable();
// Scheme 0's window colour is one a scheme of the program writes: the colours
// found at start are left over from an earlier session.
bool IsProgramSysColorScheme();

} // namespace ov
