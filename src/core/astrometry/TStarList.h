#pragma once

#include <cstdint>
#include <vector>

namespace ov {

// One star of a star list: where it lies in the image, what the catalogue
// says of it and what was measured.
struct TStarItem
{
    float X = 0.0f; // pixel position, 0-based
    float Y = 0.0f;
    double RA = 0.0; // catalogue position, degrees
    double Dec = 0.0;
    double Flux = 0.0;    // measured flux; 0 or negative when nothing was measured
    double CatMag = 0.0;  // catalogue magnitude
    uint8_t AstroRef = 0; // non-zero: a reference of the plate solution
    uint8_t PhotoRef = 0; // non-zero: a reference of the photometric calibration
};

// The star list passed between detection, measurement, matching, photometry
// and astrometry: a growable list of records, read and changed in place by
// index.
class TStarList
{
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    // Appends a copy of Star.
    void Add(const TStarItem& star);
    // Empties the list.
    void Clear();
    // The record at index I, null outside 0 .. Count - 1.
    TStarItem* GetItem(int32_t i);
    const TStarItem* GetItem(int32_t i) const;

    // Records whose astrometric-reference flag is set.
    int32_t CountAstrometricRefs() const;
    // Records whose photometric-reference flag is set.
    int32_t CountPhotometricRefs() const;

private:
    std::vector<TStarItem> items_;
};

} // namespace ov
