/*
 * Builds a small DNG in memory and writes it to disk. WriteDng turns the settings into a strip of
 * sensor samples taken from DngSensorValue and a set of tags collected by TTiffWriter. Build then
 * lays out the file in one pass, because the offsets of the long values and of the strip depend on
 * how many entries there are and how long their data is. A test can call DngSensorValue again to
 * know which sample was stored at a frame position.
 */
#pragma once

// Small raw camera files for the raw tests: no camera raw file ships in
// Debian, so the tests write DNG files (TIFF with the colour-filter tags and
// DNG's own) that LibRaw reads as it reads a camera's.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace ov::rawtest {

struct TDngSettings
{
    // The stored frame and the visible part inside it (ActiveArea).
    int RawWidth = 168;
    int RawHeight = 124;
    // The four edges don't follow RawWidth and RawHeight, so a test that changes the frame must
    // set them too. By default 168 - 8 = 160 columns and 124 - 4 = 120 rows are visible. Top and
    // Left are even, so the visible part also starts on the first colour of a cell.
    int Top = 4;
    int Left = 8;
    int Bottom = 124;
    int Right = 168;
    std::string Make = "Orvetica";
    std::string Model = "TestCam 1";
    // TIFF DateTime; empty for none.
    std::string DateTime = "2023:05:17 21:30:00";
};

// The sensor value the test files store at (X, Y) of the frame, row 0 the
// first stored: distinct per colour of the RGGB cells.
inline uint16_t DngSensorValue(int x, int y)
{
    // The parities of x and y set the colours apart: (0, 0) gives 100, (1, 0) 1137, (0, 1) 2201
    // and (1, 1) 3238. The remainder keeps the result within 100..60099, which fits 16 bits.
    return static_cast<uint16_t>((x * 37 + y * 101 + (x & 1) * 1000 + (y & 1) * 2000) % 60000 + 100);
}

class TTiffWriter
{
public:
    enum : uint16_t
    {
        kByte = 1,
        kAscii = 2,
        kShort = 3,
        kLong = 4,
        kRational = 5,
        kSRational = 10
    };

    // Data must already be little-endian and hold Count values of the type; neither is checked
    // here.
    void Add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> data)
    {
        entries_.push_back({tag, type, count, std::move(data)});
    }
    void Short(uint16_t tag, std::vector<uint16_t> values)
    {
        std::vector<uint8_t> d;
        for (uint16_t v : values)
            Put(d, v, 2);
        Add(tag, kShort, static_cast<uint32_t>(values.size()), d);
    }
    void Long(uint16_t tag, std::vector<uint32_t> values)
    {
        std::vector<uint8_t> d;
        for (uint32_t v : values)
            Put(d, v, 4);
        Add(tag, kLong, static_cast<uint32_t>(values.size()), d);
    }
    void Ascii(uint16_t tag, const std::string& text)
    {
        std::vector<uint8_t> d(text.begin(), text.end());
        // The closing zero counts as part of the value: "Orvetica" is stored with a count of 9.
        d.push_back(0);
        Add(tag, kAscii, static_cast<uint32_t>(d.size()), d);
    }
    // Pairs is a flat list of numerator, denominator, so its size must be even; 18 numbers make a
    // count of 9.
    void Rationals(uint16_t tag, uint16_t type, std::vector<int32_t> pairs)
    {
        std::vector<uint8_t> d;
        for (int32_t v : pairs)
            Put(d, static_cast<uint32_t>(v), 4);
        Add(tag, type, static_cast<uint32_t>(pairs.size() / 2), d);
    }

    // The little-endian file: header, one directory, its long values, the
    // strip (which the StripOffsets entry, tag 273, points to).
    std::vector<uint8_t> Build(const std::vector<uint8_t>& strip)
    {
        // TIFF wants the entries in ascending tag order. Sorting comes first because offsets,
        // filled below, is matched to entries_ by index.
        std::sort(entries_.begin(), entries_.end(),
                  [](const TEntry& a, const TEntry& b) { return a.Tag < b.Tag; });
        std::vector<uint8_t> out{'I', 'I', 42, 0};
        Put(out, 8, 4);
        // Header, entry count, 12 bytes an entry and the offset of the next directory: 24 entries
        // end at 8 + 2 + 288 + 4 = 302.
        const size_t directoryEnd = 8 + 2 + 12 * entries_.size() + 4;
        std::vector<uint8_t> blobs;
        std::vector<uint32_t> offsets;
        for (const TEntry& e : entries_) {
            if (e.Data.size() > 4) {
                offsets.push_back(static_cast<uint32_t>(directoryEnd + blobs.size()));
                blobs.insert(blobs.end(), e.Data.begin(), e.Data.end());
                // Keeps the next value on an even offset. The entry's own count stays unpadded.
                if (blobs.size() % 2 != 0) blobs.push_back(0);
            } else {
                // Unused, but keeps offsets in step with entries_.
                offsets.push_back(0);
            }
        }
        const uint32_t stripOffset = static_cast<uint32_t>(directoryEnd + blobs.size());
        Put(out, entries_.size(), 2);
        for (size_t i = 0; i < entries_.size(); ++i) {
            const TEntry& e = entries_[i];
            Put(out, e.Tag, 2);
            Put(out, e.Type, 2);
            Put(out, e.Count, 4);
            // The data added under this tag is ignored, since the strip's place is known only
            // here.
            if (e.Tag == 273) {
                Put(out, stripOffset, 4);
            } else if (e.Data.size() > 4) {
                Put(out, offsets[i], 4);
            } else {
                std::vector<uint8_t> field = e.Data;
                // Short values sit in the entry itself, at the front of its four bytes.
                field.resize(4, 0);
                out.insert(out.end(), field.begin(), field.end());
            }
        }
        Put(out, 0, 4);
        out.insert(out.end(), blobs.begin(), blobs.end());
        out.insert(out.end(), strip.begin(), strip.end());
        return out;
    }

private:
    struct TEntry
    {
        uint16_t Tag;
        uint16_t Type;
        uint32_t Count;
        std::vector<uint8_t> Data;
    };
    static void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
    {
        // Low byte first: 300 in two bytes becomes 44, 1. Bits above the asked bytes are dropped.
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    std::vector<TEntry> entries_;
};

// A DNG of an RGGB sensor with 16-bit values (DngSensorValue), its visible
// part set by ActiveArea.
inline void WriteDng(const std::string& path, const TDngSettings& s = {})
{
    std::vector<uint8_t> strip;
    strip.reserve(static_cast<size_t>(s.RawWidth) * s.RawHeight * 2);
    for (int y = 0; y < s.RawHeight; ++y)
        for (int x = 0; x < s.RawWidth; ++x) {
            const uint16_t v = DngSensorValue(x, y);
            strip.push_back(static_cast<uint8_t>(v & 0xFF));
            strip.push_back(static_cast<uint8_t>(v >> 8));
        }
    TTiffWriter w;
    w.Long(254, {0});
    w.Long(256, {static_cast<uint32_t>(s.RawWidth)});
    w.Long(257, {static_cast<uint32_t>(s.RawHeight)});
    w.Short(258, {16});
    w.Short(259, {1});
    w.Short(262, {32803});
    w.Ascii(271, s.Make);
    w.Ascii(272, s.Model);
    // A placeholder that Build replaces; the entry must still exist for the offset to be written.
    w.Long(273, {0});
    w.Short(274, {1});
    w.Short(277, {1});
    w.Long(278, {static_cast<uint32_t>(s.RawHeight)});
    w.Long(279, {static_cast<uint32_t>(strip.size())});
    w.Short(284, {1});
    if (!s.DateTime.empty()) w.Ascii(306, s.DateTime);
    w.Short(33421, {2, 2});
    w.Add(33422, TTiffWriter::kByte, 4, {0, 1, 1, 2});
    w.Add(50706, TTiffWriter::kByte, 4, {1, 4, 0, 0});
    w.Ascii(50708, s.Model);
    w.Long(50717, {65535});
    // Nine signed fractions, the 3 x 3 identity with 1 written as 10000/10000.
    w.Rationals(50721, TTiffWriter::kSRational,
                {10000, 10000, 0, 10000, 0, 10000, 0, 10000, 10000, 10000, 0, 10000, 0, 10000, 0, 10000,
                 10000, 10000});
    w.Rationals(50728, TTiffWriter::kRational, {500, 1000, 1000, 1000, 700, 1000});
    w.Short(50778, {21});
    w.Long(50829, {static_cast<uint32_t>(s.Top), static_cast<uint32_t>(s.Left),
                   static_cast<uint32_t>(s.Bottom), static_cast<uint32_t>(s.Right)});
    const std::vector<uint8_t> bytes = w.Build(strip);
    // The temporary stream closes at the end of this statement, so the file can be opened once the
    // function returns.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace ov::rawtest
