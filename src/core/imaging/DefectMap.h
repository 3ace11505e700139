#pragma once

#include <cstdint>
#include <memory>

namespace ov {

class TAImage;
class TBWImage;

// The defect map of a sensor: the positions of its defective pixels, found
// once in a defect image (every pixel above 0 is a defect, larger values are
// stronger defects) and repaired in every frame from their neighbours.
//
// A map is a 768 x 768 plane used as an array of 32-bit slots: slots 0 .. 2
// hold the signature -1234567, 1234567, -1234567 (floats), slot 3 the number
// of entries N (a float), slots 4 .. 4 + N - 1 one entry per defect, the
// integer column + row * 65536 stored bit for bit in the slot (most are
// denormal floats: they are moved as integers, never through float
// arithmetic, so flush-to-zero cannot touch them).

inline constexpr int32_t kDefectMapSide = 768;
inline constexpr int32_t kDefectMapCapacity = kDefectMapSide * kDefectMapSide - 4;

// An empty map: the signature and N = 0. Raises "Out of memory".
std::unique_ptr<TBWImage> NewDefectMap();

// Plane's first three slots hold the signature.
bool IsDefectMap(const TBWImage& plane);

// Map's entries from Defects, block by block of 32 x 32 pixels in rows of
// blocks, each block scanned row by row (pixels of edge blocks beyond the
// plane read its out-of-range value): a block with fewer than 50 defects
// gives all of them in scan order, one with more only its 5 strongest,
// strongest first. The signature is set; the entries stop at the map's
// capacity. Returns N, also stored in slot 3.
int32_t BuildDefectMap(const TBWImage& defects, TBWImage& map);

// The number of entries of a map (slot 3, limited to what the plane holds)
// and entry I (0 <= I < that number).
int32_t DefectMapCount(const TBWImage& map);
int32_t DefectMapEntry(const TBWImage& map, int32_t i);

// Repairs Image in place at every entry of MapOrDefects (a map, or a defect
// image from which a temporary map is built). The list is applied twice, in
// order, so that neighbouring defects are repaired from repaired values;
// reads beyond the image are mirrored. Mode 1: the main plane from the left
// and right neighbours; mode 2: from those above and below; otherwise every
// plane of a colour image from its four neighbours, and a mono plane from the
// smaller of the horizontal and vertical neighbour maxima, mixed with the mean
// of the same-colour cross two pixels away by half the plane's
// BayerLikelihood.
void ApplyDefectMap(TAImage& image, const TBWImage& mapOrDefects, int32_t mode);

} // namespace ov
