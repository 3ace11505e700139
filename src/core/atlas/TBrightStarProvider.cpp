/*
 * Answers sky queries from the Hipparcos table. Open loads the table, Query walks its records and
 * writes the indexes of matching stars as references, and GetItem turns such an index into a sky
 * item. The records live in the catalogue that HipCatalog returns, which Close leaves loaded.
 */
#include "atlas/TBrightStarProvider.h"

#include "atlas/ObjectField.h"
#include "atlas/PlateCacheQuery.h"
#include "atlas/THipCatalog.h"
#include "atlas/TableFiles.h"

namespace ov {

namespace {

constexpr int32_t kMaxColourCode = 510;
// Three fast-moving stars whose catalogue positions are too far from where
// they stand now.
struct THipFixedPosition
{
    int32_t Number;
    double RA;
    double Dec;
};
constexpr THipFixedPosition kHipFixedPositions[] = {
    {32349, 101.28708, -16.71611}, {37279, 114.82542, 5.225}, {69673, 213.91542, 19.1822}};

// The bright-star field: C in single precision, up to 90 degrees.
TObjectField BrightStarField(double ra, double dec, double field)
{
    TObjectField f(ra, dec, field);
    // Without the cap the cosine would turn negative past the pole: Dec 85 with field 10 is taken
    // as 90, not 95.
    f.C = static_cast<float>(std::cos(std::min(std::fabs(dec) + field, 90.0) * std::numbers::pi / 180.0));
    return f;
}

} // namespace

bool TBrightStarProvider::Open()
{
    StatusText.clear();
    if (HipCatalog().Load()) return true;
    StatusText = MissingTableText("hipparcos.dat", CatalogFolder());
    return false;
}

bool TBrightStarProvider::Close()
{
    return true;
}

int32_t TBrightStarProvider::Query(double ra, double dec, double field, double, double magFaint,
                                   std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                   int32_t maxCount)
{
    const THipCatalog& catalog = HipCatalog();
    const TObjectField f = BrightStarField(ra, dec, field);
    const TUnitRange codes = f.DecCodes(45000.0, 90.0);
    // Magnitudes are compared in hundredths, and the record's code is offset by 150: a limit of
    // 6.5 becomes 650, so the last code accepted is 800.
    const int32_t limit = TruncSafe(std::min(magFaint, MaxMag) * 100.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
    const int32_t count = catalog.Count();
    const TCompHipStar* stars = catalog.Records.data();
    // Few stars lie in the band: the loop that skips the others tests
    // nothing else.
    for (int32_t i = 0; i < count && !writer.Full(); ++i) {
        // This loop can run off the end, so i is tested again before the next record is read. A
        // star outside the band is skipped without a magnitude test and cannot end the walk.
        while (i < count && !codes.Contains(stars[i].Dec()))
            ++i;
        if (i == count || stars[i].MagCode() - 150 > limit) break;
        if (f.InsideRA(stars[i].RA() / 45000.0)) writer.Write(i);
    }
    return writer.Count();
}

bool TBrightStarProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    const THipCatalog& catalog = HipCatalog();
    if (index < 0 || index >= catalog.Count()) return false;
    const TCompHipStar& star = catalog.Records[static_cast<size_t>(index)];
    item.Clear();
    item.RA = star.RADeg();
    item.Dec = star.DecDeg();
    for (const THipFixedPosition& fixed : kHipFixedPositions) {
        // Matched by Hipparcos number, not by record index; the other values still come from the
        // catalogue.
        if (star.Number() != fixed.Number) continue;
        item.RA = fixed.RA;
        item.Dec = fixed.Dec;
    }
    item.Mag = static_cast<float>(star.Mag());
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceHipparcos;
    item.Name = "HIP " + std::to_string(star.Number());
    const int32_t colour = star.ColourCode();
    // Code 165 gives 1.65 - 1 = 0.65; a code outside 1 to 510 gives 99, which stands for no B-V.
    item.BV = colour >= 1 && colour <= kMaxColourCode ? static_cast<float>(colour * 0.01 - 1.0) : 99.0f;
    return true;
}

} // namespace ov
