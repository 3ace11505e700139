#pragma once

#include <cstdint>
#include <string>

namespace ov {

// Builds "orvetic9.dat", the region index the compressed GSC layout is
// found through, from the region files under CatalogDir: per region its
// centre as two little-endian 16-bit numbers, RA in 0.015 degree and Dec in
// 0.01 degree, the middle of the box its decoded records span. A region
// that cannot be read is put at Dec -90 (no field near it finds stars
// there) and counted in Missing. Target is written whole or not at all;
// false with Error when nothing was read, the file cannot be written or the
// user stopped it: the regions read go to the image-progress hook.
bool WriteGSCRegionIndex(const std::string& catalogDir, const std::string& target, int32_t& missing,
                         std::string& error);

// The region index for the GSC of CatalogDir in its compressed layout,
// made once: when the program folder holds no "orvetic9.dat" and CatalogDir
// holds region folders, it is written there from the region files. True
// when the program folder holds the index afterwards; false with Error when
// it could not be made.
bool EnsureGSCRegionIndex(const std::string& catalogDir, std::string& error);

} // namespace ov
