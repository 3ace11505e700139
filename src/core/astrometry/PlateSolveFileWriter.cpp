#include "astrometry/PlateSolveFile.h"

#include "base/NumericHelpers.h"
#include "platform/ReplacingFile.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// A star as the file stores it.
struct TPackedStar
{
    int32_t Zone;
    uint32_t RA;      // RA units
    uint32_t DecBits; // above the band's southern edge
    uint32_t Code;    // magnitude code
};

TPackedStar PackStar(const TCatalogStar& star)
{
    double ra = std::fmod(star.RA, 360.0);
    if (ra < 0.0) ra += 360.0;
    const double dec = ClampReal(star.Dec, -90.0, 90.0);
    const int32_t band = PlateSolveDecZone(dec);
    // The zone is taken from the stored RA, so that every star of a zone
    // lies at or after the zone's start value.
    const int64_t units = RoundInt64(ra * (kPlateSolveRAUnits / 360.0)) % kPlateSolveRAUnits;
    const int32_t bin = static_cast<int32_t>(units * kPlateSolveZonesPerBand / kPlateSolveRAUnits);
    const int64_t decUnits = RoundInt64((dec + 90.0) * kPlateSolveDecUnits);
    const int64_t bits = std::clamp<int64_t>(decUnits - int64_t{band + 90} * kPlateSolveDecUnits, 0, 0x7FFF);
    const double code = ClampReal(std::nearbyint((star.Mag - 4.5) * 10.0), 0.0, kPlateSolveMaxMagCode);
    return {bin + kPlateSolveZonesPerBand * (band + 90), static_cast<uint32_t>(units),
            static_cast<uint32_t>(bits), static_cast<uint32_t>(code)};
}

// The first RA unit of a zone's RA bin.
uint32_t ZoneStartRA(int32_t zone)
{
    const int64_t bin = zone % kPlateSolveZonesPerBand;
    return static_cast<uint32_t>(bin * kPlateSolveRAUnits / kPlateSolveZonesPerBand);
}

} // namespace

std::vector<uint32_t> PlateSolveFileWords(std::span<const TCatalogStar> stars)
{
    std::vector<TPackedStar> packed;
    packed.reserve(stars.size());
    for (const TCatalogStar& s : stars)
        packed.push_back(PackStar(s));
    std::sort(packed.begin(), packed.end(), [](const TPackedStar& a, const TPackedStar& b) {
        return a.Zone != b.Zone ? a.Zone < b.Zone : a.RA < b.RA;
    });

    std::vector<uint32_t> words;
    words.reserve(packed.size() + kPlateSolveZones + 360);
    size_t next = 0;
    for (int32_t zone = 0; zone < kPlateSolveZones; ++zone) {
        uint32_t running = ZoneStartRA(zone);
        words.push_back(kPlateSolveZoneCode << 25 | running);
        for (; next < packed.size() && packed[next].Zone == zone; ++next) {
            const TPackedStar& s = packed[next];
            if (s.RA - running > kPlateSolveMaxIncrement) {
                running = s.RA;
                words.push_back(kPlateSolveRACode << 25 | running);
            }
            words.push_back(s.Code << 25 | s.DecBits << 10 | (s.RA - running));
            running = s.RA;
        }
        // The end of every band: no walk runs on into the next band.
        if ((zone + 1) % kPlateSolveZonesPerBand == 0) words.push_back(kPlateSolveEndCode << 25);
    }
    return words;
}

bool WritePlateSolveFile(std::span<const TCatalogStar> stars, const std::string& fileName)
{
    const std::vector<uint32_t> words = PlateSolveFileWords(stars);
    std::string bytes(words.size() * 4, '\0');
    for (size_t i = 0; i < words.size(); ++i)
        for (int32_t b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<char>(words[i] >> (8 * b) & 0xFFu);
    platform::TReplacingFile out(fileName);
    return out.Open() && out.Write(bytes) && out.Commit(false);
}

} // namespace ov
