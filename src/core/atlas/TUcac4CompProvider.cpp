#include "atlas/TUcac4CompProvider.h"

#include "atlas/CompactUcac4Scan.h"
#include "atlas/MarkedNumbers.h"
#include "imagefiles/BinaryReads.h"
#include "platform/Processor.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ov {

TCompactUcac4Item TCompactUcac4Item::FromBytes(const uint8_t* p)
{
    return {GetLittleEndian16(p), GetLittleEndian16(p + 2), GetLittleEndian16(p + 4)};
}

namespace {

// Item numbers gathered before they are written together.
constexpr int32_t kGatheredRun = 256;
// Words of marks whose item numbers are gathered before they are written.
constexpr int32_t kMarkedRunWords = 16;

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
    bool avx2 = false;
#if defined(__SSE2__)
    avx2 = platform::UseSSE() && platform::CPUHasAVX2();
#endif
    const bool bmi = platform::UseSSE() && platform::CPUHasBMI();
    return Cache.Scan<TUcac4CompPlate>(writer,
                                       [&](const TUcac4CompPlate& plate, int32_t base, TRefWriter& w) {
                                           ScanCell(plate, base, box, dec, field, avx2, bmi, w);
                                       });
}

void TUcac4CompProvider::ScanCell(const TUcac4CompPlate& plate, int32_t base, const TPlateQueryBox& box,
                                  double dec, double field, [[maybe_unused]] bool avx2, bool bmi,
                                  TRefWriter& w)
{
    int32_t decLo = 0, decHi = 0;
    CellDecLimits(plate.Dec0, dec, field, decLo, decHi);
    const TRAWindow ra = box.RAWindow(kCellUnitsPerDegree, plate.RA0);
    const TUnitRange decRange(decLo, decHi), magRange = box.MagRange();
    const TUcac4CellTiles& tiles = plate.Tiles;
    const int32_t count = plate.Count();
    // The runs of the tiles the box crosses, for RA's first window and then
    // its second.
    using TBandSpans = std::span<TUcac4CellTiles::TSpan, TUcac4CellTiles::kBandCount>;
    std::array<TUcac4CellTiles::TSpan, 2 * TUcac4CellTiles::kBandCount> spans;
    int32_t spanCount =
        tiles.RecordsOf(ra.First, decRange, TBandSpans(spans.data(), TUcac4CellTiles::kBandCount));
    spanCount += tiles.RecordsOf(ra.Second, decRange,
                                 TBandSpans(spans.data() + spanCount, TUcac4CellTiles::kBandCount));
    int64_t tiled = 0;
    for (int32_t s = 0; s < spanCount; ++s)
        tiled += spans[static_cast<size_t>(s)].Last - spans[static_cast<size_t>(s)].First;
#if defined(__SSE2__)
    const TCompactScanRanges ranges{{ra.First.Lo(), ra.Second.Lo(), decRange.Lo(), magRange.Lo()},
                                    {ra.First.Span(), ra.Second.Span(), decRange.Span(), magRange.Span()}};
#endif
    // A box over most of the cell (its tiles holding more than three
    // quarters of the records) reads its records in file order, and stops
    // once the writer is full: marking nearly every record and reading the
    // marks back costs more than testing them in place.
    if (4 * tiled > 3 * count) {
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
    // Otherwise the records of the tiles the box crosses, tested and marked
    // by their file positions, then written in file order from the marks, a
    // run of words at a time until the writer is full.
    passing_.assign((static_cast<size_t>(count) + 63) / 64, 0);
    const uint32_t* raOffsets = tiles.RAOffsets.data();
    const uint32_t* decMagnitudes = tiles.DecMagnitudes.data();
    const int32_t* positions = tiles.Positions.data();
    for (int32_t s = 0; s < spanCount; ++s) {
        const TUcac4CellTiles::TSpan span = spans[static_cast<size_t>(s)];
#if defined(__SSE2__)
        if (avx2) {
            MarkCompactUcac4Avx2(raOffsets, decMagnitudes, positions, span.First, span.Last, ranges,
                                 passing_.data());
            continue;
        }
#endif
        for (int32_t i = span.First; i < span.Last; ++i) {
            const uint32_t decMagnitude = decMagnitudes[i];
            if (decRange.Contains(decMagnitude & 0x3FFFFu) & magRange.Contains(decMagnitude >> 24) &
                ra.Contains(raOffsets[i]))
                MarkPassing(passing_, positions[i]);
        }
    }
    if (bmi) {
        std::array<int32_t, kMarkedRunWords * 64> numbers;
        for (size_t word = 0; word < passing_.size() && !w.Full(); word += kMarkedRunWords) {
            const auto words =
                static_cast<int32_t>(std::min(passing_.size() - word, size_t{kMarkedRunWords}));
            const int32_t n = MarkedNumbersBmi(passing_.data() + word, words,
                                               base + static_cast<int32_t>(word * 64), numbers.data());
            w.WriteAll({numbers.data(), static_cast<size_t>(n)});
        }
        return;
    }
    w.WriteMarked(passing_, base);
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
