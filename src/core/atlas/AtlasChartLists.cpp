// The chart's content handed to other parts of the program: its catalogue
// stars as a star list scaled to an image (for identifying the image's
// stars) and its drawn objects as catalogue records (for annotations).

#include "atlas/TAtlasEngine.h"

#include "base/geometry/AngleUnits.h"
#include "base/stars/TStarList.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// The flux and signal values only rank the catalogue stars by brightness
// for the pattern matching.
constexpr double kFluxBase = 2000.0;
constexpr double kGrossPerFlux = 10.0;
constexpr double kSNBase = 100.0;
constexpr double kPSNRBase = 50.0;
constexpr double kPSNRPerMag = 0.4;

// The fields that are the same for every catalogue star, built once per list and copied for each
// star. CatalogStarsForImage then fills in position, brightness and, where the catalogue has them,
// colour index and name.
TStarItem CatalogStarTemplate()
{
    TStarItem star;
    star.Init(0, 0, 5, 1, 6, 100.0);
    star.BV = 99.0f;
    star.FWHM = 2.0f;
    star.Roundness = 1.0f;
    star.EPos = -1.0f;
    star.EMag = -1.0f;
    star.AstroRef = false;
    star.PhotoRef = false;
    star.HasRADec = true;
    star.HasMag = true;
    return star;
}

bool TakesDesignation(int32_t catalog)
{
    return catalog == kSkySourceUcac4 || catalog == kSkySourceHipparcos || catalog == kSkySourceGrappa3;
}

} // namespace

// Replaces the list's content with the chart's stars in image pixels. The list is cleared before
// the size check, so a chart bitmap without a size leaves it empty.
void TAtlasEngine::CatalogStarsForImage(TStarList& list, double imageDiagonal) const
{
    list.Clear();
    const TStarItem blank = CatalogStarTemplate();
    const double bitmapDiagonal = std::hypot(ChartBitmap->Width(), ChartBitmap->Height());
    if (bitmapDiagonal <= 0.0) return;
    // One factor serves both axes: with a chart diagonal of 1000 and an image diagonal of 5000, a
    // star at (300, 200) on the chart lands at (1500, 1000).
    const double f = imageDiagonal / bitmapDiagonal;
    TSkyItem item;
    for (const TSkyItemRef& ref : Refs) {
        // The first reference without a provider ends the list, whereas unprojected entries are
        // merely skipped.
        if (ref.Provider == nullptr) break;
        if (ref.X == TSkyItemRef::kNotProjected) continue;
        if (!ref.Provider->GetItem(ref.Index, item, false) || item.Kind != kSkyKindStar) continue;
        double px = 0.0;
        double py = 0.0;
        if (!Chart->RaDecToPixel(item.RA * kRadPerDeg, item.Dec * kRadPerDeg, px, py)) continue;
        TStarItem star = blank;
        star.RA = item.RA;
        star.Dec = item.Dec;
        star.Xc = static_cast<float>(px * f);
        star.Yc = static_cast<float>(py * f);
        star.X = RoundClamped(star.Xc);
        star.Y = RoundClamped(star.Yc);
        const float m = item.Mag;
        star.Mag = m;
        // Brighter stars must rank higher: magnitude 5 gives 1975, magnitude 10 gives 1900.
        star.Flux = kFluxBase - static_cast<double>(m * m);
        star.GrossSum = kGrossPerFlux * star.Flux;
        star.SN = static_cast<float>(kSNBase - m);
        star.PSNR = static_cast<float>(kPSNRBase - kPSNRPerMag * m);
        const int32_t catalog = item.Catalog;
        if (SkySourceHasColourIndex(catalog)) star.BV = item.BV;
        // The second GetItem overwrites the item, so this comes after its other fields have been
        // used. It is made just for the catalogues whose designation is wanted.
        if (TakesDesignation(catalog) && ref.Provider->GetItem(ref.Index, item, true))
            star.SetName(item.GetCatalogDesignation());
        list.Add(star);
    }
}

// Copies the drawn objects of the wanted kinds to the front of Dest and returns how many were
// written. Stars are left out whatever the flags say, and the count never exceeds MaxCount or the
// size of Dest.
int32_t TAtlasEngine::CollectObjects(std::span<TSkyItem> dest, int32_t maxCount, bool asteroids, bool comets,
                                     bool deepSky) const
{
    const int32_t limit = std::min<int32_t>(maxCount, static_cast<int32_t>(dest.size()));
    // The count and the vector are separate, so the smaller of the two bounds the loop.
    const int32_t refs = std::min<int32_t>(ObjectCount, static_cast<int32_t>(ObjectRefs.size()));
    int32_t n = 0;
    TSkyItem item;
    for (int32_t i = 0; i < refs && n < limit; ++i) {
        const TSkyItemRef& ref = ObjectRefs[static_cast<size_t>(i)];
        if (ref.Provider == nullptr) break;
        if (ref.X == TSkyItemRef::kNotProjected) continue;
        if (!ref.Provider->GetItem(ref.Index, item, false)) continue;
        const int32_t kind = item.Kind;
        // The deep-sky test is a plain upper bound on the kind, which works because stars have
        // already been ruled out by the first condition.
        if (kind == kSkyKindStar || (kind == kSkyKindAsteroid && !asteroids) ||
            (kind == kSkyKindComet && !comets) || (kind <= kSkyKindDiffuseNebula && !deepSky))
            continue;
        // The full record is fetched only for objects that passed the filter. A failed fetch does
        // not advance the count, so Dest has no gaps.
        if (!ref.Provider->GetItem(ref.Index, item, true)) continue;
        dest[static_cast<size_t>(n++)] = item;
    }
    return n;
}

} // namespace ov
