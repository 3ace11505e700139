/*
 * Turns an image of sensor defects into a compact list of positions and repairs frames from it.
 * BuildDefectMap packs column and row into slots of an ordinary plane, which the signature tells
 * apart from a defect image, and ApplyDefectMap accepts either kind. The slots are written and
 * read through memcpy by PutDefectEntry and DefectMapEntry, which must agree on the layout. For
 * mono frames the repair also depends on BayerLikelihood, an estimate from the pixels themselves
 * of whether the plane is a colour mosaic.
 */
#include "imaging/DefectMap.h"

#include "base/ArrayMedians.h"
#include "base/Random.h"
#include "base/image/TAImage.h"
#include "base/image/TBWImage.h"
#include "vcl/EOrvetica.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace ov {

namespace {

// Whole numbers of this size are exact in float, so IsDefectMap can compare with ==.
constexpr float kDefectSignature[3] = {-1234567.0f, 1234567.0f, -1234567.0f};
constexpr int32_t kFirstEntry = 4;
constexpr int32_t kDefectBlock = 32;
constexpr int32_t kKeepAllBelow = 50;
constexpr int32_t kKeepStrongest = 5;

// Starting from a constant seed, repeated calls on an unchanged plane give the same likelihood.
constexpr int32_t kLikelihoodSeed = 762343;
constexpr int32_t kLikelihoodSamples = 4999;

struct TDefect
{
    float Value;
    int32_t Entry;
};

int32_t Capacity(const TBWImage& map)
{
    // A plane smaller than the standard map holds fewer entries, and one of under four pixels
    // none.
    return std::clamp(map.Count - kFirstEntry, 0, kDefectMapCapacity);
}

void PutDefectEntry(TBWImage& map, int32_t i, int32_t entry)
{
    // The index is not checked here; the caller keeps it below Capacity.
    std::memcpy(map.Data + kFirstEntry + i, &entry, sizeof entry);
}

float Neighbours4(const TBWImage& p, int32_t x, int32_t y)
{
    return (p.GetPixelMirrored(x - 1, y) + p.GetPixelMirrored(x + 1, y) + p.GetPixelMirrored(x, y - 1) +
            p.GetPixelMirrored(x, y + 1)) *
           0.25f;
}

// A mono plane: the defect lies in a mosaic with likelihood 2B; its own colour
// is two pixels away, the direct neighbours are of other colours.
float MonoRepair(const TBWImage& p, int32_t x, int32_t y, float b)
{
    const float s = (p.GetPixelMirrored(x - 2, y) + p.GetPixelMirrored(x + 2, y) +
                     p.GetPixelMirrored(x, y - 2) + p.GetPixelMirrored(x, y + 2)) *
                    0.25f;
    const float across = std::max(p.GetPixelMirrored(x - 1, y), p.GetPixelMirrored(x + 1, y));
    const float down = std::max(p.GetPixelMirrored(x, y - 1), p.GetPixelMirrored(x, y + 1));
    // Taking the smaller maximum ignores a bright pixel lying in one direction only: left 10,
    // right 90, above 12, below 14 give 14. With s = 20 and b = 0.5 the repair is then 17.
    const float m = std::min(across, down);
    return s * b + m * (1.0f - b);
}

} // namespace

// Compares the two diagonals of random 2 x 2 cells. In a Bayer mosaic one diagonal holds two
// greens and the other red and blue, so their differences are unequal in size; in a plain mono
// image they are alike and the median ratio stays near 1.
float TBWImage::BayerLikelihood() const
{
    int32_t seed = kLikelihoodSeed;
    std::vector<float> ratios(kLikelihoodSamples);
    for (float& ratio : ratios) {
        const int32_t x = RandomLCG(Width - 1, seed);
        const int32_t y = RandomLCG(Height - 1, seed);
        const float d1 = std::fabs(GetPixel(x, y) - GetPixel(x + 1, y + 1));
        const float d2 = std::fabs(GetPixel(x + 1, y) - GetPixel(x, y + 1));
        // The parity of x + y decides which diagonal goes on top, so each ratio divides the
        // difference on even sites by that on odd sites, wherever the cell starts.
        ratio = ((x ^ y) & 1) == 0 ? d1 / (d2 + 1e-6f) : d2 / (d1 + 1e-6f);
    }
    float m = QuickSelectMedian(ratios.data(), kLikelihoodSamples);
    // Green may lie on either parity, so a ratio below 1 is inverted.
    if (m < 1.0f) m = 1.0f / (m + 1e-6f);
    // A median up to 1.1 gives 0, 1.15 gives 0.5, and 1.2 or more gives 1.
    return static_cast<float>(std::clamp((m - 1.1) * 10.0, 0.0, 1.0));
}

std::unique_ptr<TBWImage> NewDefectMap()
{
    auto map = std::make_unique<TBWImage>();
    map->SetSize(kDefectMapSide, kDefectMapSide);
    if (!map->IsAllocated()) throw EOrvetica("Out of memory");
    std::copy(std::begin(kDefectSignature), std::end(kDefectSignature), map->Data);
    map->Data[3] = 0.0f;
    return map;
}

bool IsDefectMap(const TBWImage& plane)
{
    return plane.IsAllocated() && plane.Count >= kFirstEntry && plane.Data[0] == kDefectSignature[0] &&
           plane.Data[1] == kDefectSignature[1] && plane.Data[2] == kDefectSignature[2];
}

int32_t BuildDefectMap(const TBWImage& defects, TBWImage& map)
{
    if (!map.IsAllocated() || map.Count < kFirstEntry) return 0;
    std::copy(std::begin(kDefectSignature), std::end(kDefectSignature), map.Data);
    const int32_t capacity = Capacity(map);
    int32_t n = 0;
    std::vector<TDefect> found;
    found.reserve(kDefectBlock * kDefectBlock);
    // Rounds up so that a partial block counts: a height of 100 gives 99 / 32 + 1 = 4 blocks.
    const int32_t blocksDown = defects.IsAllocated() ? (defects.Height - 1) / kDefectBlock + 1 : 0;
    const int32_t blocksAcross = defects.IsAllocated() ? (defects.Width - 1) / kDefectBlock + 1 : 0;
    for (int32_t by = 0; by < blocksDown && n < capacity; ++by) {
        for (int32_t bx = 0; bx < blocksAcross && n < capacity; ++bx) {
            found.clear();
            for (int32_t y = by * kDefectBlock; y < (by + 1) * kDefectBlock; ++y) {
                for (int32_t x = bx * kDefectBlock; x < (bx + 1) * kDefectBlock; ++x) {
                    const float v = defects.GetPixel(x, y);
                    // Column 5, row 2 becomes 131077. The packing needs columns below 65536 and
                    // rows below 32768 to fit the signed integer.
                    if (v > 0.0f) found.push_back(TDefect{v, x + y * 65536});
                }
            }
            // The limit keeps one crowded block from filling the map, and guarantees that the
            // partial sort has its five elements.
            if (static_cast<int32_t>(found.size()) >= kKeepAllBelow) {
                std::partial_sort(found.begin(), found.begin() + kKeepStrongest, found.end(),
                                  [](const TDefect& a, const TDefect& b) { return a.Value > b.Value; });
                found.resize(kKeepStrongest);
            }
            for (const TDefect& d : found) {
                if (n >= capacity) break;
                PutDefectEntry(map, n++, d.Entry);
            }
        }
    }
    // The largest possible count, 589820, is still exact in float.
    map.Data[3] = static_cast<float>(n);
    return n;
}

int32_t DefectMapCount(const TBWImage& map)
{
    if (!IsDefectMap(map)) return 0;
    // Limiting the stored count keeps DefectMapEntry from reading past the plane.
    return std::clamp(RoundClamped(map.Data[3]), 0, Capacity(map));
}

int32_t DefectMapEntry(const TBWImage& map, int32_t i)
{
    int32_t entry = 0;
    std::memcpy(&entry, map.Data + kFirstEntry + i, sizeof entry);
    return entry;
}

void ApplyDefectMap(TAImage& image, const TBWImage& mapOrDefects, int32_t mode)
{
    std::unique_ptr<TBWImage> temporary;
    const TBWImage* map = &mapOrDefects;
    if (!IsDefectMap(mapOrDefects)) {
        // The temporary map lives until the function returns, as the loops below read through the
        // pointer.
        temporary = NewDefectMap();
        BuildDefectMap(mapOrDefects, *temporary);
        map = temporary.get();
    }
    const int32_t n = DefectMapCount(*map);
    if (n == 0) return;
    TBWImage& main = *image.Main;
    // Measured once, before any pixel is changed, so all repairs in both passes use the same mix.
    const float b = main.BayerLikelihood() * 0.5f;
    // Take defects of 1000 at columns 10 and 11 among pixels of 100, in mode 1: the first pass
    // leaves 550 and 325, the second 212.5 and 156.25.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (int32_t i = 0; i < n; ++i) {
            // Unsigned, so that the shift brings in zeros.
            const uint32_t entry = static_cast<uint32_t>(DefectMapEntry(*map, i));
            const int32_t x = static_cast<int32_t>(entry & 65535u);
            const int32_t y = static_cast<int32_t>(entry >> 16);
            switch (mode) {
            case 1:
                main.SetPixel(x, y,
                              (main.GetPixelMirrored(x - 1, y) + main.GetPixelMirrored(x + 1, y)) * 0.5f);
                break;
            case 2:
                main.SetPixel(x, y,
                              (main.GetPixelMirrored(x, y - 1) + main.GetPixelMirrored(x, y + 1)) * 0.5f);
                break;
            default:
                if (image.IsColor()) {
                    for (TBWImage* p : {image.Main.get(), image.Red.get(), image.Blue.get()})
                        p->SetPixel(x, y, Neighbours4(*p, x, y));
                } else {
                    main.SetPixel(x, y, MonoRepair(main, x, y, b));
                }
                break;
            }
        }
    }
}

} // namespace ov
