#include "atlas/TUcac4CompProvider.h"

#include "atlas/CompactUcac4Scan.h"
#include "imagefiles/BinaryReads.h"
#include "platform/Processor.h"

#include <array>
#include <vector>

#include <vector>

namespace ov {

TCompactUcac4Item TCompactUcac4Item::FromBytes(const uint8_t* p)
{
    return {GetLittleEndian16(p), GetLittleEndian16(p + 2), GetLittleEndian16(p + 4)};
}

namespace {

// Item numbers gathered before they are written together.
constexpr int32_t kGatheredRun = 256;

void MarkPassing(std::vector<uint64_t>& marks, int32_t position)
{
    marks[static_cast<size_t>(position) >> 6] |= uint64_t{1} << (position & 63);
}

} // namespace

int32_t TUcac4CompProvider::Query(double ra, double dec, double field, double magBright, double magFaint,
                                  std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
                                  int32_t maxCount)
{
    UseCells<TUcac4CompPlate>(ra, dec, field, "z", "Compressed", "UCAC4 Compressed " + CatalogDir);
    const TPlateQueryBox box = MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, 1.0, 10.0);
    TRefWriter writer(this, refs, lastIndex, start, maxCount);
#if defined(__SSE2__)
    const bool avx2 = platform::UseSSE() && platform::CPUHasAVX2();
#endif
    return Cache.Scan<TUcac4CompPlate>(
        writer, [&](const TUcac4CompPlate& plate, int32_t base, TRefWriter& w) {
            int32_t decLo = 0, decHi = 0;
            CellDecLimits(plate.Dec0, dec, field, decLo, decHi);
            const TRAWindow ra = box.RAWindow(kCellUnitsPerDegree, plate.RA0);
            const TUnitRange decRange(decLo, decHi), magRange = box.MagRange();
            const TUcac4CellStrips& strips = plate.Strips;
            const TCompactUcac4Item* records = strips.Records.data();
            const int32_t* positions = strips.Positions.data();
            const int32_t count = plate.Count();
            const std::array<TUcac4CellStrips::TSpan, 2> spans = {strips.RecordsOf(ra.First),
                                                                  strips.RecordsOf(ra.Second)};
#if defined(__SSE2__)
            const TCompactScanRanges ranges{
                {ra.First.Lo(), ra.Second.Lo(), decRange.Lo(), magRange.Lo()},
                {ra.First.Span(), ra.Second.Span(), decRange.Span(), magRange.Span()}};
#endif
            // A box over most of the cell reads its records in file order, and
            // stops once the writer is full.
            if (2 * (spans[0].Last - spans[0].First + spans[1].Last - spans[1].First) > count) {
                int32_t i = 0;
#if defined(__SSE2__)
                if (avx2) {
                    alignas(16) std::array<int32_t, kGatheredRun + 4> gathered;
                    while (i + 8 < count) {
                        const int32_t n = GatherCompactUcac4Avx2(plate.Records.data(), count, i, base, ranges,
                                                                 gathered.data(), kGatheredRun);
                        w.WriteAll({gathered.data(), static_cast<size_t>(n)});
                        if (w.Full()) return;
                    }
                }
#endif
                for (; i < count; ++i) {
                    const TCompactUcac4Item& r = plate.Records[static_cast<size_t>(i)];
                    if (!(decRange.Contains(r.DecOffset()) & magRange.Contains(r.Magnitude()) &
                          ra.Contains(r.RAOffset())))
                        continue;
                    if (w.Full()) return;
                    w.Write(base + i);
                }
                return;
            }
            // Otherwise the records of the strips the box crosses, tested and
            // marked by their file positions, then written in file order from
            // the marks.
            passing_.assign((static_cast<size_t>(count) + 63) / 64, 0);
            for (const TUcac4CellStrips::TSpan span : spans) {
                int32_t i = span.First;
#if defined(__SSE2__)
                if (avx2) i = MarkCompactUcac4Avx2(records, positions, i, span.Last, ranges, passing_.data());
#endif
                for (; i < span.Last; ++i) {
                    const TCompactUcac4Item& r = records[i];
                    if (decRange.Contains(r.DecOffset()) & magRange.Contains(r.Magnitude()) &
                        ra.Contains(r.RAOffset()))
                        MarkPassing(passing_, positions[i]);
                }
            }
            w.WriteMarked(passing_, base);
        });
}

bool TUcac4CompProvider::GetItem(int32_t index, TSkyItem& item, bool)
{
    int32_t record = 0;
    const TUcac4CompPlate* plate = Cache.PlateOfItem<TUcac4CompPlate>(index, record);
    if (plate == nullptr) return false;
    const TCompactUcac4Item& r = plate->Records[static_cast<size_t>(record)];
    item.Clear();
    item.RA = r.RAOffset() / kCellUnitsPerDegree + plate->RA0;
    item.Dec = r.DecOffset() / kCellUnitsPerDegree + plate->Dec0;
    item.Mag = static_cast<float>(r.Magnitude() * 0.1);
    item.Kind = kSkyKindStar;
    item.Catalog = kSkySourceUcac4Compressed;
    item.Name = "UCAC4 [compressed]";
    item.BV = 99.0f;
    return true;
}

} // namespace ov
