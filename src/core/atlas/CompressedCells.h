#pragma once

#include "atlas/PlateCacheQuery.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The program's own compact star catalogues: the sky cut into cells of 12
// degrees of RA by 3 of Dec (RA index 0..29, Dec index 0..59 from the south
// pole), one file per cell named prefix + Dec index + "_" + RA index +
// ".cmp" ("z07_29.cmp"), holding nothing but its records. Positions in a
// cell are offsets from its corner in 1/86,400 degree.

inline constexpr double kCellUnitsPerDegree = 86400.0;
inline constexpr int32_t kCellRACount = 30;
inline constexpr int32_t kCellDecCount = 60;
inline constexpr int32_t kMaxCellsForField = 99;

struct TCellIndex
{
    int32_t RA = 0;
    int32_t Dec = 0;

    double RAOrigin() const { return RA * 12.0; }
    double DecOrigin() const { return Dec * 3.0 - 90.0; }
    bool operator==(const TCellIndex&) const = default;
};

// The cell of (RA, Dec): RA folded into [0, 360), index trunc(RA / 12); Dec
// index trunc(clamp(Dec + 90, 0, 179.99) / 3).
TCellIndex CompressedCellOf(double ra, double dec);
inline TCellIndex GaiaCompCellOf(double ra, double dec)
{
    return CompressedCellOf(ra, dec);
}

// Prefix + "%.2d_%.2d.cmp" of the Dec and RA indices.
std::string CompressedCellName(std::string_view prefix, TCellIndex cell);

// B - V from a Gaia BP - RP colour: a cubic fit for 0..2.5, a line below 0,
// 1.8 above 2.5, the result kept within -1..1.8.
double BVFromBpRp(double bpRp);

// A loaded cell: its records as stored and its corner in degrees.
template <class TRecordType> class TCompressedPlate : public TRecordPlate<TRecordType>
{
public:
    double RA0 = 0.0;
    double Dec0 = 0.0;
};

// What the compressed-cell providers share: a cache of up to 100 cells and
// the cells a field samples.
class TCompressedCellProvider : public TSkyProvider
{
public:
    TPlateCache Cache;

    // Clear StatusText and make room for 100 cells; the epoch is left alone
    // (these catalogues carry no proper motions).
    bool Open() override;
    bool Close() override;

    // The cells sampled for a field, in order, the same cell possibly more
    // than once: three rows at Dec - Field, Dec and Dec + Field, each at RA
    // + j x Field / c for j = -n..n. c is cos |Dec| (at least 0.000001), or
    // Field / 12 when that gives steps above 12 degrees; n is 1, raised to 2,
    // 3, 4 and 15 for rows beyond 79, 82, 84 and 86 degrees. The box's RA
    // half-width W is set by its edge nearer the pole, beyond n steps of the
    // centre's cosine: then RA -+ W are sampled too (after the steps), with n
    // raised until no whole cell lies between. Every cell of a box up to 3
    // degrees is among them (wider boxes may skip rows of cells); at most 99,
    // within the cache. Answers the count.
    static int32_t CellsForField(double ra, double dec, double field,
                                 std::array<TCellIndex, kMaxCellsForField>& cells);

protected:
    // Steps 1 and 2 of the plate-cache query for the cells of a field: each
    // cell Prefix + name, looked for in CatalogDir and then, when Fallback
    // is not empty, in that folder of it; keyed by CatalogDir + name.
    template <class TPlate>
    void UseCells(double ra, double dec, double field, std::string_view prefix, std::string_view fallback,
                  const std::string& failureText)
    {
        Cache.Begin(StatusText);
        std::array<TCellIndex, kMaxCellsForField> cells;
        const int32_t n = CellsForField(ra, dec, field, cells);
        // A cell sampled again right after it was found or loaded is first
        // in the cache and in use already: using it again would change
        // nothing.
        bool previousCached = false;
        for (int32_t i = 0; i < n; ++i) {
            const TCellIndex cell = cells[static_cast<size_t>(i)];
            if (previousCached && cell == cells[static_cast<size_t>(i - 1)]) continue;
            const std::string name = CompressedCellName(prefix, cell);
            previousCached = Cache.Use<TPlate>(
                CatalogDir + name,
                [&](TPlate& plate) {
                    std::vector<uint8_t> bytes;
                    if (!ReadCellFile(name, fallback, TPlate::TRecord::kSize, bytes)) return false;
                    plate.RA0 = cell.RAOrigin();
                    plate.Dec0 = cell.DecOrigin();
                    const size_t count = bytes.size() / TPlate::TRecord::kSize;
                    plate.Records.resize(count);
                    for (size_t r = 0; r < count; ++r)
                        plate.Records[r] =
                            TPlate::TRecord::FromBytes(bytes.data() + r * TPlate::TRecord::kSize);
                    plate.Dropped = DropRecordsOutsideSky(plate);
                    DroppedRecords += plate.Dropped;
                    if constexpr (requires { plate.IndexRecords(); }) plate.IndexRecords();
                    return true;
                },
                StatusText, failureText);
        }
    }

    // Drops the records of a cell whose offsets reach past 360 degrees of RA
    // or past the north pole (the offset fields hold a little more than a
    // cell); answers how many.
    template <class TPlate> static int32_t DropRecordsOutsideSky(TPlate& plate)
    {
        const double raLimit = (360.0 - plate.RA0) * kCellUnitsPerDegree;
        const double decLimit = (90.0 - plate.Dec0) * kCellUnitsPerDegree;
        const auto outside = std::remove_if(plate.Records.begin(), plate.Records.end(), [&](const auto& r) {
            return !(static_cast<double>(r.RAOffset()) < raLimit &&
                     static_cast<double>(r.DecOffset()) <= decLimit);
        });
        const auto dropped = static_cast<int32_t>(plate.Records.end() - outside);
        plate.Records.erase(outside, plate.Records.end());
        return dropped;
    }

    // The plate's Dec offset limits of the query box, rounded.
    static void CellDecLimits(double dec0, double dec, double field, int32_t& lo, int32_t& hi);

private:
    bool ReadCellFile(const std::string& name, std::string_view fallback, int32_t recordSize,
                      std::vector<uint8_t>& bytes) const;
};

} // namespace ov
