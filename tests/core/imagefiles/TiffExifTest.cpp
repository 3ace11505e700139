// The TIFF and EXIF directory walk on files built here in both byte orders,
// and the CRW heap walk; both against looping and cut files.

#include "core/imagefiles/PictureTestSupport.h"

#include "imagefiles/TiffExif.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace ov {
namespace {

using namespace picturetest;

// A TIFF block of two directories (the first and its EXIF directory) in
// either byte order, values that do not fit 4 bytes placed after them.
class TTiffBuilder
{
public:
    struct TEntry
    {
        uint16_t Tag;
        uint16_t Type;
        uint32_t Count;
        // The value's bytes in the file's order.
        std::string Value;
    };

    explicit TTiffBuilder(bool big) : big_(big) {}

    std::string U16(uint32_t v) const { return big_ ? Be16(v) : Le16(v); }
    std::string U32(uint32_t v) const { return big_ ? Be32(v) : Le32(v); }
    TEntry Ascii(uint16_t tag, const std::string& text) const
    {
        return {tag, 2, static_cast<uint32_t>(text.size() + 1), text + '\0'};
    }
    TEntry Short(uint16_t tag, uint32_t v) const { return {tag, 3, 1, U16(v) + U16(0)}; }
    TEntry Long(uint16_t tag, uint32_t v) const { return {tag, 4, 1, U32(v)}; }
    TEntry Rational(uint16_t tag, uint32_t num, uint32_t den) const
    {
        return {tag, 5, 1, U32(num) + U32(den)};
    }

    // The header, the first directory (its EXIF pointer set when Exif is
    // not empty; ExifOffset overrides where it points), the EXIF directory
    // (its next link NextExif), then the values. Base is where the header
    // will stand in the file.
    std::string Build(std::vector<TEntry> first, const std::vector<TEntry>& exif,
                      int64_t exifOffset = -1) const
    {
        const uint32_t firstAt = 8;
        const uint32_t exifAt =
            firstAt + 6 + 12 * static_cast<uint32_t>(first.size() + (exif.empty() ? 0 : 1));
        if (!exif.empty())
            first.push_back(Long(34665, exifOffset >= 0 ? static_cast<uint32_t>(exifOffset) : exifAt));
        uint32_t dataAt = exifAt + (exif.empty() ? 0 : 6 + 12 * static_cast<uint32_t>(exif.size()));
        std::string data;
        auto directory = [&](const std::vector<TEntry>& entries) {
            std::string bytes = U16(static_cast<uint32_t>(entries.size()));
            for (const TEntry& e : entries) {
                bytes += U16(e.Tag) + U16(e.Type) + U32(e.Count);
                if (e.Value.size() <= 4) {
                    bytes += e.Value + std::string(4 - e.Value.size(), '\0');
                } else {
                    bytes += U32(dataAt + static_cast<uint32_t>(data.size()));
                    data += e.Value;
                }
            }
            return bytes + U32(0);
        };
        std::string bytes = (big_ ? std::string("MM\0\x2A", 4) : std::string("II\x2A\0", 4)) + U32(firstAt);
        bytes += directory(first);
        if (!exif.empty()) bytes += directory(exif);
        return bytes + data;
    }

private:
    bool big_;
};

class TiffExif : public ::testing::Test
{
protected:
    TTempFolder folder_;
};

const char* const kCameraLines = "COMMENT Orvetica test camera\r\n"
                                 "DATE-OBS= '2023-05-17T21:30:00'\r\n"
                                 "EXPOSURE=                0.001\r\n"
                                 "DATE-OBS= '2023-05-18T01:02:03'";

std::string CameraBlock(bool big)
{
    const TTiffBuilder b(big);
    return b.Build({b.Short(256, 640), b.Long(257, 70000), b.Ascii(305, "  Orvetica test camera "),
                    b.Ascii(306, "2023:05:17 21:30:00"), b.Ascii(315, "")},
                   {b.Rational(33434, 1, 8000), b.Ascii(36867, "2023:05:18 01:02:03"),
                    b.Ascii(36868, "2023:05:18 01:02:04"), b.Ascii(271, "abc")});
}

TEST_F(TiffExif, BothByteOrdersGiveTheSameLines)
{
    for (const bool big : {false, true}) {
        const TTiffInfo info = TiffReadExif(folder_.Write("camera.tif", CameraBlock(big)));
        EXPECT_EQ(info.InfoText, kCameraLines) << big;
        EXPECT_EQ(info.BigEndian, big);
        EXPECT_EQ(info.Width, 640);
        // A LONG side keeps all its bits.
        EXPECT_EQ(info.Height, 70000);
        EXPECT_EQ(info.Compression, 1);
        EXPECT_EQ(info.SampleFormat, 1);
    }
    // The later DATE-OBS replaces the first in a header.
    TFitsStrings header;
    header.SetImageFormat(4, 4, 8, false);
    header.AddFromText(kCameraLines);
    bool found = false;
    EXPECT_EQ(header.GetString("DATE-OBS", found), "2023-05-18T01:02:03");
    EXPECT_EQ(header.GetFloat("EXPOSURE", found), 0.001);
}

TEST_F(TiffExif, TextsCannotStartLinesOfTheirOwn)
{
    const TTiffBuilder b(false);
    const TTiffInfo info = TiffReadExif(folder_.Write(
        "inject.tif",
        b.Build({b.Ascii(305, "Cam\r\nBITPIX  = 64"), b.Ascii(306, "2023:05:17\n21:30:00")}, {})));
    EXPECT_EQ(info.InfoText, "COMMENT Cam  BITPIX  = 64\r\nDATE-OBS= '2023-05-17T21:30:00'");
}

TEST_F(TiffExif, ExposureTimes)
{
    const struct
    {
        uint32_t num;
        uint32_t den;
        const char* line;
    } cases[] = {
        {1, 250, "EXPOSURE=                0.004"},  {30, 1, "EXPOSURE=               30.000"},
        {1, 8000, "EXPOSURE=                0.001"}, {0, 1, "EXPOSURE=                0.001"},
        {12, 0, "EXPOSURE=               12.000"},   {123456, 1, "EXPOSURE=           123456.000"},
    };
    for (const auto& c : cases) {
        const TTiffBuilder b(true);
        const TTiffInfo info =
            TiffReadExif(folder_.Write("exposure.tif", b.Build({}, {b.Rational(33434, c.num, c.den)})));
        EXPECT_EQ(info.InfoText, std::string("\r\n") + c.line) << c.num << "/" << c.den;
    }
}

TEST_F(TiffExif, GeometryFieldsAndTheFitsDescription)
{
    const TTiffBuilder b(false);
    const std::string fits = "SIMPLE  =                    T\r\nOBJECT  = 'M 42'\r\nEND";
    const std::string bits = b.U16(16) + b.U16(16) + b.U16(16);
    const std::string bytes = b.Build({b.Long(256, 3),
                                       b.Long(257, 2),
                                       {258, 3, 3, bits},
                                       b.Short(259, 1),
                                       b.Ascii(270, fits),
                                       b.Long(273, 1000),
                                       b.Short(277, 3),
                                       b.Long(279, 36),
                                       b.Short(284, 2),
                                       b.Short(339, 3)},
                                      {});
    const TTiffInfo info = TiffReadExif(folder_.Write("rgb.tif", bytes));
    EXPECT_EQ(info.Bits, 48);
    EXPECT_EQ(info.DataOffset, 1000);
    EXPECT_EQ(info.PlanarConfiguration, 2);
    EXPECT_EQ(info.SampleFormat, 3);
    EXPECT_EQ(info.FitsText, fits);
    // The description is no info line.
    EXPECT_EQ(info.InfoText, "");
    // A strip whose bytes the file does not hold counts all the same here:
    // the loader compares with the file's size.
    EXPECT_EQ(info.ContiguousBytes, 36);

    // Two or four samples a pixel are left to FreeImage.
    const TTiffInfo rgba = TiffReadExif(folder_.Write("rgba.tif", b.Build({b.Short(277, 4)}, {})));
    EXPECT_EQ(rgba.Compression, 99);
}

TEST_F(TiffExif, StripsThatDoNotFollowEachOther)
{
    const TTiffBuilder b(true);
    auto layout = [&](const std::vector<uint32_t>& offsets, const std::vector<uint32_t>& counts) {
        std::string o;
        std::string c;
        for (const uint32_t v : offsets)
            o += b.U32(v);
        for (const uint32_t v : counts)
            c += b.U16(v);
        const auto n = static_cast<uint32_t>(offsets.size());
        const auto m = static_cast<uint32_t>(counts.size());
        return TiffReadExif(folder_.Write("strips.tif", b.Build({{273, 4, n, o}, {279, 3, m, c}}, {}) +
                                                            std::string(64, 'x')))
            .ContiguousBytes;
    };
    EXPECT_EQ(layout({100, 110, 120}, {10, 10, 5}), 25);
    EXPECT_EQ(layout({100, 120, 110}, {10, 10, 5}), -1);
    EXPECT_EQ(layout({100, 111}, {10, 10}), -1);
    EXPECT_EQ(layout({100}, {10, 10}), -1);
}

TEST_F(TiffExif, OnlyAHundredEntriesAreRead)
{
    const TTiffBuilder b(false);
    std::vector<TTiffBuilder::TEntry> entries;
    for (int i = 0; i < 120; ++i)
        entries.push_back(b.Ascii(static_cast<uint16_t>(40000 + i), "text " + std::to_string(i)));
    const TTiffInfo info = TiffReadExif(folder_.Write("many.tif", b.Build(entries, {})));
    EXPECT_NE(info.InfoText.find("COMMENT text 99"), std::string::npos);
    EXPECT_EQ(info.InfoText.find("COMMENT text 100"), std::string::npos);
}

TEST_F(TiffExif, DirectoriesThatPointBackAreReadOnce)
{
    const TTiffBuilder b(false);
    // The EXIF pointer leads back to the first directory...
    const std::string back = b.Build({b.Ascii(305, "loop camera")}, {b.Ascii(305, "never reached")}, 8);
    const TTiffInfo info = TiffReadExif(folder_.Write("back.tif", back));
    EXPECT_EQ(info.InfoText, "COMMENT loop camera");
    // ...or the EXIF directory to itself.
    const std::string bytes = b.Build({b.Ascii(305, "first")}, {b.Ascii(305, "second"), b.Long(34665, 0)});
    std::string self = bytes;
    const size_t exifAt = 8 + 6 + 12 * 2;
    const size_t pointer = exifAt + 2 + 12 + 8;
    const std::string selfOffset = b.U32(static_cast<uint32_t>(exifAt));
    self.replace(pointer, 4, selfOffset);
    EXPECT_EQ(TiffReadExif(folder_.Write("self.tif", self)).InfoText, "COMMENT first\r\nCOMMENT second");
}

TEST_F(TiffExif, CutFilesKeepTheLinesFoundSoFar)
{
    const std::string bytes = CameraBlock(false);
    // The EXIF directory lies past the end: the first directory's lines stay.
    const TTiffInfo info = TiffReadExif(folder_.Write("cut.tif", bytes.substr(0, 8 + 6 + 12 * 6)));
    EXPECT_EQ(info.Width, 640);
    EXPECT_EQ(info.InfoText, "");
    const TTiffInfo some = TiffReadExif(folder_.Write("cut.tif", bytes.substr(0, bytes.size() - 40)));
    EXPECT_NE(some.InfoText.find("COMMENT Orvetica test camera"), std::string::npos);
    EXPECT_EQ(some.InfoText.find("2023-05-18T01:02:03"), std::string::npos);

    // Neither TIFF nor EXIF.
    const TTiffInfo none = TiffReadExif(folder_.Write("none.tif", std::string(5000, 'a')));
    EXPECT_EQ(none.Bits, 0);
    EXPECT_EQ(none.Width, 0);
    EXPECT_EQ(none.InfoText, "");
}

TEST_F(TiffExif, ExifBlockOfJpegFiles)
{
    const std::string tiff = CameraBlock(true);
    const std::string app1 = std::string("\xFF\xD8\xFF\xE1", 4) +
                             Be16(static_cast<uint32_t>(8 + tiff.size())) + std::string("Exif\0\0", 6) + tiff;
    const std::string fast = folder_.Write("fast.jpg", app1);
    std::FILE* file = std::fopen(fast.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ExifFindInJpeg(file), 12);
    std::fclose(file);
    EXPECT_EQ(TiffReadExif(fast).InfoText, kCameraLines);

    // Further in: found by the search up to byte 4,072 (in blocks the file
    // holds whole).
    for (const size_t at : {30u, 255u, 4072u, 4073u}) {
        const std::string bytes =
            std::string("\xFF\xD8", 2) + std::string(at - 2, '\x11') + tiff + std::string(4096, '\0');
        const std::string path = folder_.Write("search.jpg", bytes);
        file = std::fopen(path.c_str(), "rb");
        EXPECT_EQ(ExifFindInJpeg(file), at <= 4072 ? static_cast<int64_t>(at) : -1) << at;
        std::fclose(file);
    }
}

TEST_F(TiffExif, CanonHeapFile)
{
    // "II", header length 26, "HEAPCCDR", then the root heap: its entries'
    // data, the table, and the table's offset in its last 4 bytes.
    auto heap = [](const std::vector<std::string>& records, const std::string& data) {
        std::string table = Le16(static_cast<uint32_t>(records.size()));
        for (const std::string& r : records)
            table += r;
        return data + table + Le32(static_cast<uint32_t>(data.size()));
    };
    auto record = [](uint32_t tag, uint32_t size, uint32_t offset) {
        return Le16(tag) + Le32(size) + Le32(offset);
    };

    const std::string names = std::string("Canon\0Canon EOS D30\0", 20);
    const std::string owner = std::string("  Ann Smith \0", 13);
    const std::string sub = heap({record(0x0815, 13, 0)}, owner);
    // 2001-02-03 04:05:06 UTC.
    const std::string data = Le32(981173106) + names + sub;
    const std::string root = heap(
        {record(0x180E, 4, 0), record(0x080A, 20, 4), record(0x300A, static_cast<uint32_t>(sub.size()), 24)},
        data);
    const std::string file = std::string("II", 2) + Le32(26) + "HEAPCCDR" + std::string(12, '\0') + root;
    EXPECT_EQ(
        CrwReadInfo(folder_.Write("canon.crw", file)),
        "DATE-OBS= '2001-02-03T04:05:06'\r\nCOMMENT Canon\r\nCOMMENT Canon EOS D30\r\nCOMMENT Ann Smith");

    // A sub-heap that is the heap itself is not read again.
    const std::string loop = heap({record(0x080A, 20, 0), record(0x300A, 0, 0)}, names);
    std::string looping = std::string("II", 2) + Le32(26) + "HEAPCCDR" + std::string(12, '\0') + loop;
    // Point the sub-heap at the root heap (offset 0, its full size).
    const size_t sizeField = 26 + names.size() + 2 + 10 + 2;
    looping.replace(sizeField, 4, Le32(static_cast<uint32_t>(loop.size())));
    EXPECT_EQ(CrwReadInfo(folder_.Write("loop.crw", looping)), "COMMENT Canon\r\nCOMMENT Canon EOS D30");

    // Not a heap file; a heap cut off: what came before stays.
    EXPECT_EQ(CrwReadInfo(folder_.Write("other.crw", std::string(40, 'x'))), "");
    EXPECT_EQ(CrwReadInfo(folder_.Write("cut.crw", file.substr(0, file.size() - 3))), "");
}

} // namespace
} // namespace ov
