#include "atlas/TUcac4CompProvider.h"

#include "atlas/CompactUcac4Scan.h"
#include "imagefiles/BinaryReads.h"
#include "platform/Processor.h"

#include <array>

namespace ov {

TCompactUcac4Item TCompactUcac4Item::FromBytes(const uint8_t* p)
{
    return {GetLittleEndian16(p), GetLittleEndian16(p + 2), GetLittleEndian16(p + 4)};
}

#if defined(__SSE2__)
namespace {

// Four compact records at a time: each record's three words (and one of the
// next) loaded as 8 bytes, whose first four bytes (words 0 and 1) and next
// four (word 2 and the next record's word 0) are gathered across the four
// into two vectors of 32-bit lanes, the words then cut out by masks and
// shifts rather than unpacked one by one. Answers the mask of the records
// that pass.
int ScanCompactQuad(const TCompactUcac4Item* r, const TUnitRange4& ra0, const TUnitRange4& ra1,
                    const TUnitRange4& dec, const TUnitRange4& mag)
{
    static_assert(sizeof(TCompactUcac4Item) == 6);
    const auto load = [](const TCompactUcac4Item* p) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i a = _mm_unpacklo_epi32(load(r), load(r + 1));
    const __m128i b = _mm_unpacklo_epi32(load(r + 2), load(r + 3));
    const __m128i w01 = _mm_unpacklo_epi64(a, b), w2x = _mm_unpackhi_epi64(a, b);
    const __m128i w0 = _mm_and_si128(w01, _mm_set1_epi32(0xFFFF)), w1 = _mm_srli_epi32(w01, 16);
    const __m128i raOffset = _mm_add_epi32(w0, _mm_slli_epi32(_mm_and_si128(w2x, _mm_set1_epi32(0x3C00)), 6));
    const __m128i decOffset =
        _mm_add_epi32(w1, _mm_slli_epi32(_mm_and_si128(w2x, _mm_set1_epi32(0x0300)), 8));
    const __m128i magnitude = _mm_and_si128(w2x, _mm_set1_epi32(0xFF));
    const __m128i fails = _mm_or_si128(_mm_or_si128(dec.Outside(decOffset), mag.Outside(magnitude)),
                                       _mm_and_si128(ra0.Outside(raOffset), ra1.Outside(raOffset)));
    return PassingLanes(fails);
}

// For each mask of passing lanes, the lanes that pass in order (the rest
// 0): a quad's item numbers are stored four at a time and the count of
// those kept advances by the lanes that passed, so gathering them takes no
// branch on records that pass at random.
alignas(16) constexpr int32_t kPassingLaneOrder[16][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {2, 0, 0, 0}, {0, 2, 0, 0},
    {1, 2, 0, 0}, {0, 1, 2, 0}, {3, 0, 0, 0}, {0, 3, 0, 0}, {1, 3, 0, 0}, {0, 1, 3, 0},
    {2, 3, 0, 0}, {0, 2, 3, 0}, {1, 2, 3, 0}, {0, 1, 2, 3}};
constexpr int32_t kPassingLaneCount[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// Item numbers gathered before they are written together.
constexpr int32_t kGatheredRun = 256;

} // namespace
#endif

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
    return Cache.Scan<TUcac4CompPlate>(writer, [&](const TUcac4CompPlate& plate, int32_t base,
                                                   TRefWriter& w) {
        int32_t decLo = 0, decHi = 0;
        CellDecLimits(plate.Dec0, dec, field, decLo, decHi);
        const TRAWindow ra = box.RAWindow(kCellUnitsPerDegree, plate.RA0);
        const TUnitRange decRange(decLo, decHi), magRange = box.MagRange();
        const int32_t count = plate.Count();
        const TCompactUcac4Item* records = plate.Records.data();
        int32_t i = 0;
#if defined(__SSE2__)
        alignas(16) std::array<int32_t, kGatheredRun + 4> gathered;
        if (avx2) {
            const TCompactScanRanges ranges{
                {ra.First.Lo(), ra.Second.Lo(), decRange.Lo(), magRange.Lo()},
                {ra.First.Span(), ra.Second.Span(), decRange.Span(), magRange.Span()}};
            while (i + 8 < count) {
                const int32_t n =
                    GatherCompactUcac4Avx2(records, count, i, base, ranges, gathered.data(), kGatheredRun);
                w.WriteAll({gathered.data(), static_cast<size_t>(n)});
                if (w.Full()) return;
            }
        }
        const TUnitRange4 ra0(ra.First), ra1(ra.Second), dec4(decRange), mag4(magRange);
        int32_t n = 0;
        __m128i quadBase = _mm_set1_epi32(base + i);
        // Each load takes 8 bytes, 2 of them of the next record: the last
        // record is left to the plain loop.
        for (; i + 4 < count; i += 4) {
            const int mask = ScanCompactQuad(records + i, ra0, ra1, dec4, mag4);
            const __m128i lanes = _mm_load_si128(reinterpret_cast<const __m128i*>(kPassingLaneOrder[mask]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(gathered.data() + n), _mm_add_epi32(quadBase, lanes));
            quadBase = _mm_add_epi32(quadBase, _mm_set1_epi32(4));
            n += kPassingLaneCount[mask];
            if (n >= kGatheredRun) {
                w.WriteAll({gathered.data(), static_cast<size_t>(n)});
                if (w.Full()) return;
                n = 0;
            }
        }
        w.WriteAll({gathered.data(), static_cast<size_t>(n)});
#endif
        for (; i < count; ++i) {
            const TCompactUcac4Item& r = records[i];
            if (!(decRange.Contains(r.DecOffset()) & magRange.Contains(r.Magnitude()) &
                  ra.Contains(r.RAOffset())))
                continue;
            if (w.Full()) return;
            w.Write(base + i);
        }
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
