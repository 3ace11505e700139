#pragma once

#include "astrometry/TItemList.h"
#include "astrometry/TSkyProvider.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ov {

// The query every file-based star catalogue answers from its cache of
// decoded plates (zone files, cells, chunks of files):
//
//   1. Cache.Begin: clear the in-use marks and the status text;
//   2. Cache.Use per plate key covering the field: a cached plate is marked
//      in use, a missing one is loaded and added (evicting the least
//      recently used), a failed load sets the provider's failure text and
//      the plate is dropped again;
//   3. a TPlateQueryBox in the units of the records;
//   4. Cache.Scan: the plates in use in cache order, their records in file
//      order, each kept record written through a TRefWriter as
//      (plate position << 24) + record, until MaxCount.
//
// Items then stay valid until the next query: GetItem finds the plate again
// with Cache.PlateOfItem.

inline constexpr double kMasPerDegree = 3600000.0;

// A closed range of record values (32-bit, INT32_MIN never among them) as
// its start and its width less one, so a test is one unsigned comparison
// and costs no branch: the scans join their tests without branching, as
// records that pass are rare.
class TUnitRange
{
public:
    // Empty.
    TUnitRange() = default;
    // Lo..Hi cut to the 32-bit values; empty when Hi < Lo.
    TUnitRange(int64_t lo, int64_t hi);
    bool Contains(int64_t v) const { return static_cast<uint32_t>(v) - lo_ <= span_; }
    uint32_t Lo() const { return lo_; }
    uint32_t Span() const { return span_; }

private:
    uint32_t lo_ = 0x80000000u;
    uint32_t span_ = 0;
};

#if defined(__SSE2__)
// A TUnitRange over four 32-bit lanes at once, for the scans that test four
// records together.
class TUnitRange4
{
public:
    explicit TUnitRange4(const TUnitRange& r)
        : lo_(_mm_set1_epi32(static_cast<int32_t>(r.Lo()))),
          span_(_mm_set1_epi32(static_cast<int32_t>(r.Span() ^ 0x80000000u)))
    {
    }
    // All ones in the lanes outside the range: v - lo <= span unsigned, as a
    // signed comparison of both sides less 2^31.
    __m128i Outside(__m128i v) const
    {
        const __m128i bias = _mm_set1_epi32(static_cast<int32_t>(0x80000000u));
        return _mm_cmpgt_epi32(_mm_xor_si128(_mm_sub_epi32(v, lo_), bias), span_);
    }

private:
    __m128i lo_;
    __m128i span_;
};

// Bit k set for lane k that is outside none of the tests (all ones in
// Fails where a lane failed one).
inline int PassingLanes(__m128i fails)
{
    return ~_mm_movemask_ps(_mm_castsi128_ps(fails)) & 0xF;
}
#endif

// The RA values of a box: one range, and a second beyond RA 0 or 360.
struct TRAWindow
{
    TUnitRange First;
    TUnitRange Second;

    bool Contains(int64_t v) const { return First.Contains(v) | Second.Contains(v); }
};

// The box of a query in a catalogue's units: Dec and magnitudes as the
// records hold them, RA through the window of values RAWindow gives.
struct TPlateQueryBox
{
    // The query centre folded into [0, 360).
    double RA = 0.0;
    double Field = 0.0;
    // cos(min(|Dec| + Field, 90 degrees)) in single precision (+0.000001 for
    // the plate providers): RA offsets count this much on the sky.
    float K = 1.0f;
    int32_t DecLo = 0;
    int32_t DecHi = 0;
    // The magnitude window, compared with the records' unsigned 16-bit
    // values, so a record's 30000 ("none") passes only a faint end of 30.
    int32_t MagLo = 0;
    int32_t MagHi = 0;

    TUnitRange DecRange() const { return {DecLo, DecHi}; }
    // The magnitude window over the records' unsigned 16-bit values.
    TUnitRange MagRange() const { return {std::max(MagLo, 0), std::min(MagHi, 65535)}; }
    // The record values whose RA passes the box, a record's RA in degrees
    // being Origin + value / UnitsPerDegree: those whose |dRA|, folded to
    // 0..180 degrees, times K is within Field. In whole units, so a record
    // within a unit of an edge may fall either way.
    TRAWindow RAWindow(double unitsPerDegree, double origin) const;
};

// cos(min(|Dec| + Field, 90 degrees)) in single precision.
float BoxRAFactor(double dec, double field);

// The plate providers' box: Dec -+ Field times DecUnit, rounded; the window
// max(MagBright, MinMag) .. min(MagFaint, MaxMag) times MagUnit, truncated;
// K with its small term.
TPlateQueryBox MakePlateQueryBox(const TSkyProvider& provider, double ra, double dec, double field,
                                 double magBright, double magFaint, double decUnit, double magUnit);

// Writes a query's references into the caller's array: from Start on, at
// most MaxCount, never beyond LastIndex nor the end of the array.
class TRefWriter
{
public:
    TRefWriter(TSkyProvider* provider, std::span<TSkyItemRef> refs, int32_t lastIndex, int32_t start,
               int32_t maxCount);

    bool Full() const { return count_ >= limit_; }
    // Call only while not Full.
    void Write(int32_t index) { refs_[static_cast<size_t>(start_ + count_++)].Init(provider_, index); }
    // Writes Indices in order until Full.
    void WriteAll(std::span<const int32_t> indices)
    {
        const size_t n = std::min(indices.size(), static_cast<size_t>(limit_ - count_));
        TSkyItemRef* out = refs_.data() + start_ + count_;
#if defined(__SSE2__)
        // Each reference in one store, its index put into the same
        // reference made once: a query writes thousands of them.
        static_assert(sizeof(TSkyItemRef) == 16 && offsetof(TSkyItemRef, Index) == 4);
        TSkyItemRef proto;
        proto.Init(provider_, 0);
        __m128i bytes;
        std::memcpy(&bytes, &proto, sizeof bytes);
        for (size_t k = 0; k < n; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                             _mm_or_si128(bytes, _mm_slli_si128(_mm_cvtsi32_si128(indices[k]), 4)));
#else
        for (size_t k = 0; k < n; ++k)
            out[k].Init(provider_, indices[k]);
#endif
        count_ += static_cast<int32_t>(n);
    }
    // Writes Base + k for each bit k set in Marks (bit k % 64 of word
    // k / 64), in order, until Full.
    void WriteMarked(std::span<const uint64_t> marks, int32_t base)
    {
        // The count kept in a local: the stores through Out could reach
        // the writer as far as the compiler knows.
        TSkyItemRef* out = refs_.data() + start_;
        int32_t count = count_;
        for (size_t word = 0; word < marks.size() && count < limit_; ++word) {
            const int32_t first = base + static_cast<int32_t>(word * 64);
            for (uint64_t bits = marks[word]; bits != 0 && count < limit_; bits &= bits - 1)
                out[count++].Init(provider_, first + std::countr_zero(bits));
        }
        count_ = count;
    }
    int32_t Count() const
    {
        return count_;
    }

private:
    TSkyProvider* provider_;
    std::span<TSkyItemRef> refs_;
    int32_t start_ = 0;
    int32_t limit_ = 0;
    int32_t count_ = 0;
};

// Item numbers of the plate providers: the plate's position in the cache in
// the top bits, the record's position in the plate in the low 24.
inline constexpr int32_t kPlateIndexShift = 24;
inline constexpr int32_t kPlateRecordMask = (1 << kPlateIndexShift) - 1;

// A plate of decoded or packed records, as the caches hold them.
template <class TRecordType> class TRecordPlate : public TCatalogPlate
{
public:
    using TRecord = TRecordType;
    std::vector<TRecord> Records;
    // Records of the last load that lay outside the sky and were dropped.
    int32_t Dropped = 0;

    int32_t Count() const { return static_cast<int32_t>(Records.size()); }
};

// A provider's plate cache (steps 1, 2 and 4 above). A cache holds plates of
// one class, which has Count() for its number of records. The plate it
// drops is kept as the storage of the next load: decoding into memory
// already mapped is several times faster than into fresh pages, which the
// kernel has to fault in and zero first.
class TPlateCache
{
public:
    TItemList Plates;

    // The providers' Open and Close: no plates (nor a kept one), room for
    // Capacity.
    void Reset(int32_t capacity = 4)
    {
        Plates = TItemList();
        Plates.SetCapacity(capacity);
        spare_.reset();
    }

    void Begin(std::string& statusText)
    {
        for (int32_t i = 0; i < Plates.Count(); ++i)
            Plates.GetItem(i)->InUse = false;
        statusText.clear();
    }

    // Marks the plate under Key in use, loading it with Load(TPlate&) -> bool
    // when it is not cached. A failed load sets StatusText to FailureText and
    // leaves the cache one plate shorter when it was full (as if the plate
    // had been added and deleted again). A load that throws adds nothing.
    // Load overwrites every field of the plate, which may be a dropped one.
    // Answers whether the plate is cached (and first in the cache) now.
    template <class TPlate, class TLoad>
    bool Use(std::string_view key, TLoad&& load, std::string& statusText, const std::string& failureText)
    {
        if (TCatalogPlate* cached = Plates.Find(key)) {
            cached->InUse = true;
            return true;
        }
        std::unique_ptr<TCatalogPlate> plate = spare_ != nullptr && typeid(*spare_) == typeid(TPlate)
                                                   ? std::move(spare_)
                                                   : std::make_unique<TPlate>();
        auto& typed = static_cast<TPlate&>(*plate);
        const bool loaded = load(typed);
        // A dropped plate of a dense cell keeps no more than twice what a
        // sparse one needs: the caches count records, not reserved memory.
        if (typed.Records.capacity() / 2 > typed.Records.size()) typed.Records.shrink_to_fit();
        if (Plates.Count() > 0 && Plates.Count() >= Plates.Capacity) spare_ = Plates.Take(Plates.Count() - 1);
        if (!loaded) {
            statusText = failureText;
            return false;
        }
        plate->InUse = true;
        const TCatalogPlate* added = plate.get();
        Plates.Add(key, std::move(plate));
        return Plates.GetItem(0) == added;
    }

    // Calls Scan(plate, index base, writer) for each plate in use, in cache
    // order, until the writer is full; answers the references written.
    template <class TPlate, class TScan> int32_t Scan(TRefWriter& writer, TScan&& scan) const
    {
        for (int32_t p = 0; p < Plates.Count() && !writer.Full(); ++p) {
            const auto* plate = static_cast<const TPlate*>(Plates.GetItem(p));
            if (plate->InUse) scan(*plate, p << kPlateIndexShift, writer);
        }
        return writer.Count();
    }

    // The plate and record of an item number; null when either is out of
    // range.
    template <class TPlate> const TPlate* PlateOfItem(int32_t index, int32_t& record) const
    {
        if (index < 0) return nullptr;
        const auto* plate = static_cast<const TPlate*>(Plates.GetItem(index >> kPlateIndexShift));
        record = index & kPlateRecordMask;
        if (plate == nullptr || record >= plate->Count()) return nullptr;
        return plate;
    }

private:
    std::unique_ptr<TCatalogPlate> spare_;
};

} // namespace ov
