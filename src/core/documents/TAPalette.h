#pragma once

#include <array>
#include <cstdint>

namespace ov {

// The false-colour palette of a display state: a colour for every display
// value 0..255. Entries hold the channels as given; Packed holds them as the
// 32-bit display pixel R * 65536 + G * 256 + B that the renderers read.
//
// Kinds: 0 grey, 1 inverted, 2 heat, 3..5 colour ramps, 6 bands, 7 loaded
// from a file.
class TAPalette
{
public:
    static constexpr int32_t kEntries = 256;

    struct TEntry
    {
        int32_t R = 0;
        int32_t G = 0;
        int32_t B = 0;
        // The entry was given explicitly (interpolation leaves it alone).
        bool IsSet = false;
    };

    uint8_t Kind = 0;
    std::array<uint32_t, kEntries> Packed{};
    std::array<TEntry, kEntries> Entries{};

    // The grey palette (kind 0).
    TAPalette();

    uint8_t GetKind() const { return Kind; }
    // Every entry i becomes grey (i, i, i), not set; then the black and white
    // ends (entries 0 and 255) are marked set.
    void Clear();
    // The first set entry at index I or above; 255 when none is (entry 255 is
    // set by Clear).
    int32_t NextSetEntry(int32_t i) const;
    // Fills every entry 1..254 that is not set by linear interpolation between
    // the set entries around it, marks it set, then Pack.
    void Interpolate();
    // Recomputes Packed from Entries.
    void Pack();
    // Copies Entries and Kind into Other and packs it.
    void AssignTo(TAPalette& other) const;
};

} // namespace ov
