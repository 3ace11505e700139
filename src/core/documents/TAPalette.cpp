/*
 * Grows a few given colours into a full table of 256 and packs it into display pixels. Clear comes
 * first, because it marks the two ends that the interpolation leans on; colours are then entered
 * with IsSet, and Interpolate fills the rest and packs. Filled entries count as set afterwards, so
 * a later Interpolate leaves them as they are.
 */
#include "documents/TAPalette.h"

#include "base/Rounding.h"

#include <algorithm>

namespace ov {

TAPalette::TAPalette()
{
    Clear();
    Interpolate();
}

void TAPalette::Clear()
{
    for (int32_t i = 0; i < kEntries; ++i)
        Entries[i] = TEntry{i, i, i, false};
    Entries[0].IsSet = true;
    Entries[kEntries - 1].IsSet = true;
}

int32_t TAPalette::NextSetEntry(int32_t i) const
{
    for (int32_t j = std::max(i, 0); j < kEntries; ++j) {
        if (Entries[j].IsSet) return j;
    }
    return kEntries - 1;
}

void TAPalette::Interpolate()
{
    int32_t above = NextSetEntry(1);
    int32_t below = 0;
    for (int32_t i = 1; i < kEntries - 1; ++i) {
        TEntry& e = Entries[i];
        if (e.IsSet) {
            // Only entries that were already set become the lower neighbour; those filled by this
            // loop do not.
            below = i;
            continue;
        }
        if (i > above) above = NextSetEntry(i);
        const TEntry& a = Entries[above];
        const TEntry& b = Entries[below];
        if (below >= above) {
            e.R = RoundClamped((b.R + a.R) / 2.0);
            e.G = RoundClamped((b.G + a.G) / 2.0);
            e.B = RoundClamped((b.B + a.B) / 2.0);
        } else {
            // Share of the upper colour: with R 0 at entry 0 and R 200 at entry 100, entry 25 gets
            // x = 0.25 and R 50.
            const double x =
                (std::min(above, std::max(i, below)) - below) / static_cast<double>(above - below);
            e.R = RoundClamped(x * a.R + (1 - x) * b.R);
            e.G = RoundClamped(x * a.G + (1 - x) * b.G);
            e.B = RoundClamped(x * a.B + (1 - x) * b.B);
        }
        e.IsSet = true;
    }
    Pack();
}

void TAPalette::Pack()
{
    // Channels of a loaded file are not clamped: they combine as they are.
    for (int32_t i = 0; i < kEntries; ++i) {
        const TEntry& e = Entries[i];
        Packed[i] = static_cast<uint32_t>(e.R) * 65536u + static_cast<uint32_t>(e.G) * 256u +
                    static_cast<uint32_t>(e.B);
    }
}

void TAPalette::AssignTo(TAPalette& other) const
{
    if (&other == this) return;
    other.Entries = Entries;
    other.Kind = Kind;
    other.Pack();
}

} // namespace ov
