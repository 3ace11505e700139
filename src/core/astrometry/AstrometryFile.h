#pragma once

#include <string>
#include <vector>

namespace ov {

struct TWcsSolution;

// The astrometric polynomial file (".apo"): plain text, one value a line.
//   "WCS", or "WCS+SIP" when the solution holds distortion polynomials
//   " " (a line of one blank)
//   CRVAL1, CRVAL2 (radians), CRPIX1, CRPIX2 (0-based pixels), CD1_1, CD1_2,
//   CD2_1, CD2_2 (radians per pixel), each as Format("%.11e")
//   with SIP: the A coefficients, then the B coefficients, in the slot order
//   of TSipPoly, 10 each, or 15 each when either polynomial is of order 4.
// An older kind begins with a line holding "Orvetica astrometric" and
// carries the eight numbers of a plate-constant record (RA0, Dec0, a, b, c,
// d, e, f) instead.

inline constexpr const char* kAstrometryFileFilter = "Astrometric polynomials  *.apo|*.apo";
// A file larger than this holds no solution of ours.
inline constexpr long long kAstrometryFileMaxBytes = 1 << 20;

// The lines of the file for the solution.
std::vector<std::string> AstrometryFileLines(const TWcsSolution& wcs);

// Writes the lines (CR LF, no byte-order mark) through a temporary file;
// false when the file cannot be written.
bool SaveAstrometryFile(const std::string& path, const std::vector<std::string>& lines);

// The solution that the lines of a file describe, its derived values
// computed. False, leaving Wcs untouched, for fewer than 8 lines, a line
// after the first that is neither blank nor one number ("." as the decimal
// separator), fewer than 8 numbers, a number that is not finite, or a CD
// matrix without a finite inverse. Of more numbers the first 38 are kept:
// exactly 28 give SIP of order 3, exactly 38 SIP of order 4, any other
// count the linear solution alone.
bool ReadAstrometryLines(const std::vector<std::string>& lines, TWcsSolution& wcs);

// ReadAstrometryLines on the lines of the file; false as well when it is no
// regular file, is larger than kAstrometryFileMaxBytes or cannot be read.
bool LoadAstrometryFile(const std::string& path, TWcsSolution& wcs);

} // namespace ov
