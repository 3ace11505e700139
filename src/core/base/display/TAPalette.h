#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ov {

// The false-colour palette of a display state: a colour for every display
// value 0..255. Entries hold the channels as given; Packed holds them as the
// 32-bit display pixel R * 65536 + G * 256 + B that the renderers read.
//
// Kinds: 0 grey, 1 inverted, 2 heat, 3..5 colour ramps, 6 bands, 7 loaded
// from a file.
//
// A palette file is text: a first line of any content, the number of records,
// then per record four integers (index, red, green, blue) separated by blanks
// or line breaks; the rest of a line after a record's fourth integer is
// skipped. Entries between the given ones are interpolated.
class TAPalette
{
public:
    static constexpr int32_t kEntries = 256;
    static constexpr uint8_t kGray = 0;
    static constexpr uint8_t kNegative = 1;
    static constexpr uint8_t kColor = 2;
    static constexpr uint8_t kFlame = 3;
    static constexpr uint8_t kRainbow = 4;
    static constexpr uint8_t kJazz = 5;
    static constexpr uint8_t kSawTooth = 6;
    static constexpr uint8_t kFromFile = 7;
    // Bands of the SawTooth kind.
    static constexpr int32_t kMinBands = 2;
    static constexpr int32_t kMaxBands = 50;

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
    // A built-in palette: grey ramp, negative, or colour stops interpolated
    // linearly (Color, Flame, Rainbow, Jazz). SawTooth repeats a black-to-white
    // ramp Bands times; fewer than 2 bands give Gray, more than 50 are cut to
    // 50. Kinds from 7 on keep the grey ramp under their number.
    void SetKind(int32_t kind, int32_t bands);
    // Entry I becomes the channels of Colour (R * 65536 + G * 256 + B), set.
    // Nothing for I outside 0..255.
    void SetEntry(int32_t i, uint32_t colour);
    // Reads a palette file: nothing and false when it cannot be opened.
    // Otherwise the palette is cleared, the records are stored with each
    // channel clamped to 0..255 (records of an index outside 0..255 are
    // ignored), Kind becomes 7 and the rest is interpolated. True when at least one entry was stored
    // and the file was read to its last record without error; a malformed
    // file keeps the entries read before the fault.
    bool LoadFromFile(const std::string& fileName);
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
