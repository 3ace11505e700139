#pragma once

#include "atlas/PlateCacheQuery.h"
#include "base/NumericHelpers.h"
#include "imagefiles/BinaryReads.h"
#include "vcl/Rounding.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// What the UCAC zone-file providers share: the zones a field samples, the
// zone files and plate keys, the block reader of a zone file, proper motion
// and the scan of records in milliarcseconds.

// Zones of equal declination width from the south pole, numbered from 1.
struct TUcacZoneGrid
{
    int32_t ZonesPerDegree;
    int32_t Zones;
    // Samples on each side of the centre.
    int32_t Reach;
    // The sample step is min(Field / StepDivisor, MaxStep).
    double StepDivisor;
    double MaxStep;
};

// UCAC2 and UCAC3: 360 zones of half a degree. Samples step Field / 3 so that
// the outer ones reach the box edge (a step of Field / 4.5 reaches only two
// thirds of it and leaves the edge zones of small fields unread), never more
// than a zone apart.
inline constexpr TUcacZoneGrid kUcac23ZoneGrid{2, 360, 3, 3.0, 0.5 - 0.000001};
// UCAC4 and UCAC5: 900 zones of 0.2 degree.
inline constexpr TUcacZoneGrid kUcac45ZoneGrid{5, 900, 7, 4.5, 0.2 - 0.000001};

inline constexpr int32_t kUcacMaxZoneSamples = 15;
inline constexpr int64_t kMasPerTurn = 1296000000;
inline constexpr int32_t kMasAtPole = 324000000;

// The zones sampled at Dec + i x step, i = -Reach..Reach, each clamped to
// 1..Zones, in that order; the same zone may come more than once. Whatever
// the field, the samples reach no further than Reach x MaxStep from Dec
// (1.5 degrees for UCAC2/3, 1.4 for UCAC4/5) plus the rest of the last zone:
// the atlas keeps the fields it asks of these catalogues within that.
int32_t UcacZonesForField(const TUcacZoneGrid& grid, double dec, double field,
                          std::array<int32_t, kUcacMaxZoneSamples>& zones);

// "z" and the zone in three digits.
std::string UcacZoneFileName(int32_t zone);
// CatalogDir + zone file name + "_" + the epoch as FloatToStr writes it. The
// band and ShowNonStars are not part of it: a provider whose band or
// ShowNonStars changes must be made afresh.
std::string UcacPlateKey(const std::string& catalogDir, int32_t zone, double epoch);
// The zone file inside CatalogDir, else inside its Fallback folder ("u4b"),
// each name in any letter case; empty when neither holds it.
std::string FindUcacZoneFile(const std::string& catalogDir, int32_t zone, std::string_view fallback);

inline int32_t Int32At(const uint8_t* p)
{
    return static_cast<int32_t>(GetLittleEndian32(p));
}
inline int16_t Int16At(const uint8_t* p)
{
    return static_cast<int16_t>(GetLittleEndian16(p));
}
// Dec in milliarcseconds from the south-pole distance stored at P, kept
// within 32 bits whatever the file holds.
inline int32_t DecFromSouthPoleDistance(const uint8_t* p)
{
    const int64_t dec = int64_t{Int32At(p)} - kMasAtPole;
    return static_cast<int32_t>(
        std::clamp<int64_t>(dec, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Moves positions in milliarcseconds by proper motions in 0.1 mas/yr: Dec
// first, clamped to the poles; then RA by the RA rate, divided by the cosine
// of the new Dec when the rate is on the sky (no RA motion within 1e-9 of
// the poles), folded into one turn. Made once per zone: the cosine is taken
// from a short series about the zone's middle declination, as exact as the
// library's within a degree of it and many times faster.
class TUcacProperMotion
{
public:
    TUcacProperMotion(bool raRateOnSky, double zoneDec);
    void Apply(int32_t& ra, int32_t& dec, double pmRA, double pmDec, double decades) const;
    // cos Dec for Dec in degrees.
    double Cosine(double dec) const;

private:
    bool raRateOnSky_;
    double dec0_;
    double cos0_;
    double sin0_;
};

// Inline: a zone moves its stars one by one.
inline double TUcacProperMotion::Cosine(double dec) const
{
    constexpr double kRadPerDegree = std::numbers::pi / 180.0;
    const double delta = (dec - dec0_) * kRadPerDegree;
    if (std::fabs(delta) > 0.0175) return std::cos(dec * kRadPerDegree);
    // cos and sin of the offset to their terms in delta^6 and delta^7: the
    // rest is below 3e-19 within a degree. Products only, no divisions: this
    // runs once a star.
    const double d2 = delta * delta;
    const double c = 1.0 - d2 * 0.5 * (1.0 - d2 * (1.0 / 12.0) * (1.0 - d2 * (1.0 / 30.0)));
    const double s = delta * (1.0 - d2 * (1.0 / 6.0) * (1.0 - d2 * (1.0 / 20.0) * (1.0 - d2 * (1.0 / 42.0))));
    return cos0_ * c - sin0_ * s;
}

inline void TUcacProperMotion::Apply(int32_t& ra, int32_t& dec, double pmRA, double pmDec,
                                     double decades) const
{
    const int64_t movedDec = static_cast<int64_t>(dec) + RoundClamped(pmDec * decades);
    dec = static_cast<int32_t>(std::clamp<int64_t>(movedDec, -kMasAtPole, kMasAtPole));
    double shift = pmRA * decades;
    if (raRateOnSky_) {
        const double cosDec = Cosine(dec * (1.0 / kMasPerDegree));
        shift = std::fabs(cosDec) < 1e-9 ? 0.0 : shift / cosDec;
    }
    // Folding the shift first keeps it within the checked conversion; the
    // turn is even, so rounding commutes with the fold.
    const double turn = static_cast<double>(kMasPerTurn);
    if (std::fabs(shift) >= turn) shift = std::fmod(shift, turn);
    int64_t moved = static_cast<int64_t>(ra) + RoundClamped(shift);
    if (moved < 0) moved += kMasPerTurn;
    if (moved >= kMasPerTurn) moved -= kMasPerTurn;
    ra = static_cast<int32_t>(moved < 0 || moved >= kMasPerTurn ? FloorMod64(moved, kMasPerTurn) : moved);
}

// The middle declination of a zone of Grid.
double UcacZoneMiddle(const TUcacZoneGrid& grid, int32_t zone);

// Reads the whole records of a zone file block by block.
class TZoneFileReader
{
public:
    ~TZoneFileReader();
    // False when Path cannot be opened as a regular file.
    bool Open(const std::string& path, int32_t recordSize);
    // The whole records the file holds, at most kPlateRecordMask + 1 (the
    // most an item number addresses).
    int32_t RecordCount() const { return count_; }
    // Up to MaxRecords further records into Bytes; how many came (0 at the
    // end). A failing read raises EOrvetica("File read error").
    int32_t ReadBlock(int32_t maxRecords, const uint8_t*& bytes);

private:
    int fd_ = -1;
    int32_t recordSize_ = 0;
    int32_t count_ = 0;
    int32_t done_ = 0;
    std::vector<uint8_t> buffer_;
};

// A position in milliarcseconds that lies in the sky: RA 0 to below a
// turn, Dec from pole to pole.
inline bool IsMasSkyPosition(int64_t ra, int64_t dec)
{
    return ra >= 0 && ra < kMasPerTurn && dec >= -kMasAtPole && dec <= kMasAtPole;
}

// Decodes every record of an open zone file into Records with
// Decode(bytes of one record, record position), BlockRecords at a time; the
// records a shrinking file no longer holds are dropped, and so are those
// whose decoded position lies outside the sky (a decoder leaves such a
// position unmoved). Answers how many were outside the sky.
template <class TRecord, class TDecode>
int32_t ReadZoneRecords(TZoneFileReader& file, int32_t recordSize, int32_t blockRecords,
                        std::vector<TRecord>& records, TDecode&& decode)
{
    records.resize(static_cast<size_t>(file.RecordCount()));
    size_t kept = 0;
    int32_t read = 0;
    const uint8_t* bytes = nullptr;
    while (read < static_cast<int32_t>(records.size())) {
        const int32_t n = file.ReadBlock(blockRecords, bytes);
        if (n == 0) break;
        for (int32_t i = 0; i < n; ++i) {
            const TRecord r =
                decode(bytes + static_cast<size_t>(i) * static_cast<size_t>(recordSize), read + i);
            records[kept] = r;
            kept += IsMasSkyPosition(r.RA, r.Dec) ? 1 : 0;
        }
        read += n;
    }
    records.resize(kept);
    return read - static_cast<int32_t>(kept);
}

#if defined(__SSE2__)
// Four records of four 32-bit words at a time: RA in word 0, Dec in word 1,
// the magnitude in the low half of word TRecord::kMagWord. Answers the
// mask of the records that pass (bit k for record k).
template <class TRecord>
int ScanMasQuad(const TRecord* r, const TUnitRange4& ra0, const TUnitRange4& ra1, const TUnitRange4& dec,
                const TUnitRange4& mag)
{
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 1));
    const __m128i r2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 2));
    const __m128i r3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 3));
    const __m128i t0 = _mm_unpacklo_epi32(r0, r1), t1 = _mm_unpacklo_epi32(r2, r3);
    const __m128i t2 = _mm_unpackhi_epi32(r0, r1), t3 = _mm_unpackhi_epi32(r2, r3);
    const __m128i raWords = _mm_unpacklo_epi64(t0, t1), decWords = _mm_unpackhi_epi64(t0, t1);
    const __m128i magWords = TRecord::kMagWord == 2 ? _mm_unpacklo_epi64(t2, t3) : _mm_unpackhi_epi64(t2, t3);
    const __m128i fails = _mm_or_si128(
        _mm_or_si128(dec.Outside(decWords), mag.Outside(_mm_and_si128(magWords, _mm_set1_epi32(0xFFFF)))),
        _mm_and_si128(ra0.Outside(raWords), ra1.Outside(raWords)));
    return PassingLanes(fails);
}
#endif

// Steps 4 and 5 of the plate-cache query over records with RA and Dec in
// milliarcseconds and a 16-bit Magnitude(). Records of four words with a
// kMagWord are tested four at a time.
template <class TRecord>
void ScanMasRecords(std::span<const TRecord> records, const TPlateQueryBox& box, int32_t indexBase,
                    TRefWriter& writer)
{
    const TRAWindow ra = box.RAWindow(kMasPerDegree, 0.0);
    const TUnitRange decRange = box.DecRange(), magRange = box.MagRange();
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (requires { TRecord::kMagWord; }) {
        static_assert(sizeof(TRecord) == 16 && offsetof(TRecord, RA) == 0 && offsetof(TRecord, Dec) == 4 &&
                      offsetof(TRecord, Mag) == 4 * TRecord::kMagWord);
        const TUnitRange4 ra0(ra.First), ra1(ra.Second), dec4(decRange), mag4(magRange);
        for (; i + 4 <= records.size(); i += 4) {
            int mask = ScanMasQuad(records.data() + i, ra0, ra1, dec4, mag4);
            while (mask != 0) {
                const int k = __builtin_ctz(static_cast<unsigned>(mask));
                mask &= mask - 1;
                if (writer.Full()) return;
                writer.Write(indexBase + static_cast<int32_t>(i) + k);
            }
        }
    }
#endif
    for (; i < records.size(); ++i) {
        const TRecord& r = records[i];
        if (!(decRange.Contains(r.Dec) & ra.Contains(r.RA) & magRange.Contains(r.Magnitude()))) continue;
        if (writer.Full()) return;
        writer.Write(indexBase + static_cast<int32_t>(i));
    }
}

// What the UCAC zone-file providers share: their plate cache, Close, and
// the whole plate-cache query over the zones of a field.
class TUcacZoneProvider : public TSkyProvider
{
public:
    TPlateCache Cache;

    // Frees the plates.
    bool Close() override;

protected:
    // Clears StatusText, starts the epoch at 2000.0 (Configure sets it
    // after) and makes room for Capacity zones.
    bool OpenZones(int32_t capacity);

    // The zones of the field through Cache (TPlate::Load(provider, zone) ->
    // bool; FailureText(zone) for one that fails), then the scan of the
    // plates in use. The magnitude window is cut at 1 / MagUnit and counted
    // in steps of MagStep record units.
    template <class TPlate, class TFailureText>
    int32_t QueryZones(const TUcacZoneGrid& grid, double magUnit, int32_t magStep, TFailureText&& failureText,
                       double ra, double dec, double field, double magBright, double magFaint,
                       std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start, int32_t maxCount)
    {
        TPlateQueryBox box =
            MakePlateQueryBox(*this, ra, dec, field, magBright, magFaint, kMasPerDegree, magUnit);
        box.MagLo = TruncSafe(static_cast<double>(box.MagLo) * magStep);
        box.MagHi = TruncSafe(static_cast<double>(box.MagHi) * magStep);
        Cache.Begin(StatusText);
        std::array<int32_t, kUcacMaxZoneSamples> zones{};
        const int32_t n = UcacZonesForField(grid, dec, field, zones);
        for (int32_t i = 0; i < n; ++i) {
            const int32_t zone = zones[static_cast<size_t>(i)];
            Cache.Use<TPlate>(
                UcacPlateKey(CatalogDir, zone, ProperMotionEpoch),
                [&](TPlate& plate) {
                    plate.Dropped = 0;
                    const bool loaded = plate.Load(*this, zone);
                    DroppedRecords += plate.Dropped;
                    return loaded;
                },
                StatusText, failureText(zone));
        }
        TRefWriter writer(this, refs, lastIndex, start, maxCount);
        return Cache.Scan<TPlate>(writer, [&](const TPlate& plate, int32_t base, TRefWriter& w) {
            ScanMasRecords<typename TPlate::TRecord>(plate.Records, box, base, w);
        });
    }

    // The record of an item number, with Item cleared and given the star's
    // kind, Catalog, its position and no colour; null for an unknown number.
    template <class TPlate>
    const typename TPlate::TRecord* StartItem(int32_t index, TSkyItem& item, int32_t catalog) const
    {
        int32_t record = 0;
        const TPlate* plate = Cache.PlateOfItem<TPlate>(index, record);
        if (plate == nullptr) return nullptr;
        const typename TPlate::TRecord& r = plate->Records[static_cast<size_t>(record)];
        item.Clear();
        item.Catalog = catalog;
        item.RA = r.RA / kMasPerDegree;
        item.Dec = r.Dec / kMasPerDegree;
        item.Kind = kSkyKindStar;
        item.BV = 99.0f;
        return &r;
    }
};

} // namespace ov
