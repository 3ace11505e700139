// The document image written as TIFF, text and raw files, and the view
// (what the image window shows) as TIFF, PNG and JPEG pictures.

#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/ImageWriters.h"
#include "imagefiles/JpegEncoder.h"
#include "imagefiles/PictureSamples.h"
#include "imagefiles/TPNGManager.h"
#include "imagefiles/TiffWriter.h"
#include "platform/ReplacingFile.h"
#include "ui/LibBitmap.h"
#include "vcl/Rounding.h"
#include "vcl/TBitmap.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <vector>

namespace ov {

namespace {

// Bytes handed to the file at a time by the text and raw writers.
constexpr size_t kWriteBytes = size_t{1} << 20;

// The planes in the order red, green, blue (the one plane of a mono image).
std::vector<const TBWImage*> PlanesRGB(const TAImage& image)
{
    // A colour image keeps its green plane in Main, which is also the only plane of a mono image.
    // The pointers are borrowed, so the list must not outlive Image.
    if (image.IsColor()) return {image.Red.get(), image.Main.get(), image.Blue.get()};
    return {image.Main.get()};
}

// Writes one sample and moves Out past it, by one byte for 8 bits and two for any other depth, so
// successive calls fill a row without gaps.
void PutSample(uint8_t*& out, int32_t value, int32_t bits)
{
    if (bits == 8) {
        *out++ = static_cast<uint8_t>(value);
    } else {
        // Stored in the machine's byte order; memcpy because Out need not be aligned for a 16-bit
        // store.
        const auto word = static_cast<uint16_t>(value);
        std::memcpy(out, &word, 2);
        out += 2;
    }
}

// The shortest text that reads back as the same 32-bit value, with a ".".
void AppendFloat(std::string& out, float v)
{
    char buffer[32];
    // to_chars without a precision gives the shortest round-trip form whatever the locale. It adds
    // no NUL, so result.ptr marks the end of the text.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    out.append(buffer, result.ptr);
}

// The display value 0 .. 65535 of pixel value V: the stretch table read
// between its entries, so that the levels and the curve keep 16-bit steps.
double DisplayValue16(const TAVisu& visu, float v)
{
    const double range = static_cast<double>(visu.White) - visu.Black;
    constexpr int32_t kLast = TAVisu::kLutEntries - 1;
    // Black maps to index 0 and White to kLast. An empty or reversed range becomes a step at
    // Black: the last entry above it, the first otherwise.
    const double index = range > 0.0 ? (v - visu.Black) * kLast / range : (v > visu.Black ? kLast : 0);
    // The negated test also sends a NaN to the first entry, before the cast to an integer below.
    if (!(index > 0.0)) return visu.FloatLut[0] * 257.0;
    // Returning here keeps entry i + 1 below inside the table.
    if (index >= kLast) return visu.FloatLut[kLast] * 257.0;
    const auto i = static_cast<int32_t>(index);
    const double f = index - i;
    // Halfway between entries of 10 and 11 this gives 10.5 * 257 = 2698.5, while an entry of 255
    // gives 65535.
    return (visu.FloatLut[i] * (1.0 - f) + visu.FloatLut[i + 1] * f) * 257.0;
}

// One view row, Row 0 the top, of a 32-bit bitmap: RGB or grey bytes.
void BitmapRow(const vcl::TBitmap& bitmap, bool colour, int32_t row, uint8_t* out)
{
    // A pixel is four bytes: blue, green, red and one that is skipped. A grey bitmap is read from
    // its green byte.
    const uint8_t* p = bitmap.ScanLine(row);
    for (int32_t x = 0; x < bitmap.Width(); ++x, p += 4) {
        if (colour) {
            *out++ = p[2];
            *out++ = p[1];
            *out++ = p[0];
        } else {
            *out++ = p[1];
        }
    }
}

} // namespace

bool SaveImageTIFF(const TAImage& image, const std::string& fileName)
{
    const TPictureSamples sample = PictureSamplesOf(image);
    const bool colour = image.IsColor();
    TFitsStrings header = image.Header;
    SetPictureHeader(header, sample, image.Width(), image.Height(), colour);
    const std::vector<const TBWImage*> planes = PlanesRGB(image);
    const int32_t height = image.Height();
    return WriteTiffFile(fileName, image.Width(), height, colour ? 3 : 1, sample.Bits,
                         PictureHeaderText(header), [&](int32_t row, uint8_t* out) {
                             // Picture rows run from the top and plane rows from the bottom: with
                             // a height of 100, row 0 reads y = 99.
                             const int32_t y = height - 1 - row;
                             for (int32_t x = 0; x < image.Width(); ++x)
                                 for (const TBWImage* plane : planes)
                                     PutSample(out, sample(plane->GetPixel(x, y)), sample.Bits);
                         });
}

bool SaveImageText(const TAImage& image, const std::string& fileName)
{
    const bool colour = image.IsColor();
    const std::vector<const TBWImage*> planes = PlanesRGB(image);
    std::string text = std::to_string(image.Width()) + "\r\n" + std::to_string(image.Height()) + "\r\n" +
                       (colour ? "COLOR" : "MONO") + "\r\n";
    platform::TReplacingFile file(fileName);
    if (!file.Open()) return false;
    // Rows go out in plane order from y = 0, not turned over as in the picture writers.
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            for (size_t p = 0; p < planes.size(); ++p) {
                if (p > 0) text += ' ';
                AppendFloat(text, planes[p]->GetPixel(x, y));
            }
            text += "\r\n";
            // Tested after each pixel's line, so no line is split between two writes.
            if (text.size() >= kWriteBytes) {
                if (!file.Write(text)) return false;
                text.clear();
            }
        }
    // Writes what the loop left below the limit, and commits only when every write succeeded.
    return file.Write(text) && file.Commit(false);
}

bool SaveImageRaw(const TAImage& image, const std::string& fileName)
{
    platform::TReplacingFile file(fileName);
    if (!file.Open()) return false;
    std::vector<uint8_t> row(static_cast<size_t>(image.Width()) * 4);
    // Whole planes follow one another, red, green, blue, without a header, so a reader has to know
    // the size and the number of planes.
    for (const TBWImage* plane : PlanesRGB(image))
        for (int32_t y = 0; y < image.Height(); ++y) {
            uint8_t* out = row.data();
            for (int32_t x = 0; x < image.Width(); ++x, out += 4) {
                // Shifting the bits out puts the least significant byte first on any machine: 1.0
                // is 0x3F800000 and is stored as 00 00 80 3F.
                const uint32_t bits = std::bit_cast<uint32_t>(plane->GetPixel(x, y));
                for (int32_t b = 0; b < 4; ++b)
                    out[b] = static_cast<uint8_t>(bits >> (8 * b));
            }
            if (!file.Write(std::string_view(reinterpret_cast<const char*>(row.data()), row.size())))
                return false;
        }
    return file.Commit(false);
}

bool SaveBitmapTIFF(vcl::TBitmap& bitmap, const std::string& fileName)
{
    // BitmapRow steps four bytes per pixel and would misread rows of another format.
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) return false;
    const bool colour = IsColorBitmap(bitmap, false);
    return WriteTiffFile(fileName, bitmap.Width(), bitmap.Height(), colour ? 3 : 1, 8, {},
                         [&](int32_t row, uint8_t* out) { BitmapRow(bitmap, colour, row, out); });
}

bool SaveBitmapPNG(vcl::TBitmap& bitmap, const std::string& fileName)
{
    if (bitmap.PixelFormat() != vcl::TPixelFormat::pf32bit) return false;
    TPNGManager png;
    png.Width = bitmap.Width();
    png.Height = bitmap.Height();
    png.BitDepth = 8;
    png.IsColor = IsColorBitmap(bitmap, false);
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;
    for (int32_t r = 0; r < png.Height; ++r) {
        const uint8_t* p = bitmap.ScanLine(r);
        for (int32_t x = 0; x < png.Width; ++x, p += 4) {
            if (png.IsColor)
                png.SetRGB(x, r, p[2], p[1], p[0], 0);
            else
                png.SetGray(x, r, p[1], 0);
        }
    }
    return png.SaveToFile(fileName);
}

bool SaveBitmapJPEG(const vcl::TBitmap& bitmap, const std::string& fileName, int32_t compression)
{
    std::string bytes;
    // Compression 1 passes 101 - 1 = 100 and compression 100 passes 1. Encoding comes first, so a
    // failure here leaves the target file untouched.
    if (!JpegEncodeBitmap(bitmap, 101 - compression, bytes)) return false;
    platform::TReplacingFile file(fileName);
    return file.Open() && file.Write(bytes) && file.Commit(false);
}

bool SaveView16(const TAImage& image, const std::string& fileName, bool tiff)
{
    const bool colour = image.IsColor();
    const std::vector<const TBWImage*> planes = PlanesRGB(image);
    const int32_t width = image.Width(), height = image.Height();
    // Fills one picture row with interleaved 16-bit samples for both formats. Out is the lambda's
    // own copy, so PutSample's advance stays inside.
    const auto fill = [&](int32_t row, uint8_t* out) {
        const int32_t y = height - 1 - row;
        for (int32_t x = 0; x < width; ++x)
            for (const TBWImage* plane : planes)
                PutSample(out, RoundClamped(DisplayValue16(image.Visu, plane->GetPixel(x, y))), 16);
    };
    if (tiff) return WriteTiffFile(fileName, width, height, colour ? 3 : 1, 16, {}, fill);

    TPNGManager png;
    png.Width = width;
    png.Height = height;
    png.BitDepth = 16;
    png.IsColor = colour;
    png.FastSave = GlobalOptions.Files.FastSavePNG;
    if (!png.Allocate()) return false;
    // As 16-bit words, the buffer gives back as numbers what PutSample stored in machine order;
    // colour pixel x takes words 3x to 3x + 2.
    std::vector<uint16_t> row(static_cast<size_t>(width) * planes.size());
    for (int32_t r = 0; r < height; ++r) {
        fill(r, reinterpret_cast<uint8_t*>(row.data()));
        for (int32_t x = 0; x < width; ++x) {
            if (colour)
                png.SetRGB(x, r, row[3 * x], row[3 * x + 1], row[3 * x + 2], 0);
            else
                png.SetGray(x, r, row[x], 0);
        }
    }
    return png.SaveToFile(fileName);
}

} // namespace ov
