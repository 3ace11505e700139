/*
 * Splits colour samples stored pixel by pixel into an image's separate float planes.
 * ReadInterleavedRGB reads a file row by row, packs each channel's raw samples into that plane's
 * own storage and converts them there at the end, so it needs no second buffer of the picture's
 * size. The three TAImage converters take pixels already in memory and write the floats directly,
 * row 0 first; the 8- and 16-bit ones can also fill the mask from the fourth sample.
 */
#include "imagefiles/InterleavedPixels.h"

#include "base/image/TAImage.h"
#include "imagefiles/FitsSamples.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace ov {

namespace {

// The raw samples packed at the start of the plane's storage become floats.
void ConvertRawPlane(TBWImage& plane, int32_t sampleType, bool bigEndian)
{
    switch (sampleType) {
    case kSampleUInt8:
        plane.ConvertUInt8();
        break;
    case kSampleInt16:
        plane.ConvertInt16(bigEndian);
        break;
    case kSampleUInt16:
        plane.ConvertUInt16(bigEndian);
        break;
    case kSampleInt32:
        plane.ConvertInt32(bigEndian);
        break;
    case kSampleUInt32:
        plane.ConvertUInt32(bigEndian);
        break;
    default:
        // Only floats get here, as ReadInterleavedRGB refuses types outside its range; they need
        // at most a byte swap.
        if (bigEndian) plane.SwapBytesInPlace();
        break;
    }
}

// Bytes from one row of Width pixels to the next: the pixels' bytes rounded
// up to a multiple of 4 when Padded.
int64_t RowStride(int32_t width, int32_t pixelBytes, bool padded)
{
    // Widened before the multiplication so that it cannot overflow 32 bits. Five padded 24-bit
    // pixels take 15 bytes, and (15 + 3) / 4 * 4 gives a stride of 16.
    const int64_t bytes = static_cast<int64_t>(width) * pixelBytes;
    return padded ? (bytes + 3) / 4 * 4 : bytes;
}

} // namespace

bool ReadInterleavedRGB(std::FILE* file, TAImage& image, int32_t sampleType, int32_t channels, bool bigEndian,
                        bool bgrOrder)
{
    if (!image.IsColor()) return false;
    // The types with a float at least as wide as the sample, converted in place.
    if (sampleType < kSampleUInt8 || sampleType > kSampleFloat32) return false;
    const int32_t size = SampleTypeBytes(sampleType);

    const int32_t width = image.Width();
    const int32_t height = image.Height();
    std::array<TBWImage*, 3> planes{image.Red.get(), image.Main.get(), image.Blue.get()};
    // Swapping the two plane pointers is all that blue-first order needs: sample k of a pixel goes
    // to planes[k] below.
    if (bgrOrder) std::swap(planes[0], planes[2]);
    // The planes' storage holds their raw samples first, so the part no row
    // reaches is defined (0) whatever happens below.
    for (TBWImage* plane : planes)
        std::memset(plane->Data, 0, static_cast<size_t>(plane->Count) * size);

    const int64_t rowBytes = static_cast<int64_t>(width) * size * channels;
    // A refused layout still runs on to the conversion below, so the planes end as zeros. With
    // three 16-bit channels, 30000 pixels make 180000 bytes and pass, while 30001 make 180006 and
    // do not.
    bool complete = file != nullptr && (channels == 3 || channels == 4) && rowBytes <= kInterleavedRowLimit;
    if (complete) {
        std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
        const int64_t pixelBytes = static_cast<int64_t>(size) * channels;
        for (int32_t y = 0; y < height && complete; ++y) {
            // A row cut short is dropped whole; the rows before it stay.
            complete = std::fread(row.data(), 1, row.size(), file) == row.size();
            if (!complete) break;
            for (int32_t k = 0; k < 3; ++k) {
                // Rows lie Width x size bytes apart here, not at the spacing of the finished
                // floats, because the conversion takes the samples packed from the start of the
                // storage.
                auto* raw =
                    reinterpret_cast<uint8_t*>(planes[k]->Data) + static_cast<int64_t>(y) * width * size;
                const uint8_t* sample = row.data() + static_cast<int64_t>(k) * size;
                // Stepping by the whole pixel passes over a fourth sample: with four 16-bit
                // channels, green is read at bytes 2, 10, 18 and so on.
                for (int32_t x = 0; x < width; ++x, sample += pixelBytes, raw += size)
                    std::memcpy(raw, sample, static_cast<size_t>(size));
            }
        }
    }
    // Needed after a failed read too, or the rows already read would stay raw bytes in float
    // storage.
    for (TBWImage* plane : planes)
        ConvertRawPlane(*plane, sampleType, bigEndian);
    return complete;
}

void TAImage::FromRGBA8(const uint8_t* pixels, int32_t bitsPerPixel, bool useAlpha)
{
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return;
    const int32_t pixelBytes = bitsPerPixel / 8;
    const bool withMask = bitsPerPixel == 32 && useAlpha;
    if (withMask) Mask.Allocate();

    const int32_t w = Width();
    // Only 24-bit rows are padded; 32-bit pixels already fill multiples of 4 bytes.
    const int64_t stride = RowStride(w, pixelBytes, bitsPerPixel == 24);
    TBWImage& red = RedPlane();
    TBWImage& blue = BluePlane();
    for (int32_t y = 0; y < Height(); ++y) {
        const uint8_t* p = pixels + y * stride;
        float* g = Main->PixelPtr(0, y);
        float* r = red.PixelPtr(0, y);
        float* b = blue.PixelPtr(0, y);
        uint16_t* m = withMask ? Mask.PixelPtr(0, y) : nullptr;
        for (int32_t x = 0; x < w; ++x, p += pixelBytes) {
            // Blue, red, then green: a mono image, whose three names are
            // Main, keeps the green byte.
            b[x] = p[0];
            r[x] = p[2];
            g[x] = p[1];
            // 257 spreads 8 bits over the full 16-bit range: 0 stays 0 and 255 becomes 65535.
            if (m != nullptr) m[x] = static_cast<uint16_t>(257 * p[3]);
        }
    }
    if (withMask) Mask.MarkChanged();
}

void TAImage::FromRGBA16(const uint16_t* pixels, int32_t bitsPerPixel, bool useAlpha)
{
    // Red and Blue are used directly below, so a mono image is turned away here, unlike in
    // FromRGBA8.
    if (!IsColor() || (bitsPerPixel != 48 && bitsPerPixel != 64)) return;
    const int32_t pixelBytes = bitsPerPixel / 8;
    const bool withMask = bitsPerPixel == 64 && useAlpha;
    if (withMask) Mask.Allocate();

    const int32_t w = Width();
    const int64_t stride = RowStride(w, pixelBytes, bitsPerPixel == 48);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < Height(); ++y) {
        const uint8_t* p = bytes + y * stride;
        float* r = Red->PixelPtr(0, y);
        float* g = Main->PixelPtr(0, y);
        float* b = Blue->PixelPtr(0, y);
        uint16_t* m = withMask ? Mask.PixelPtr(0, y) : nullptr;
        for (int32_t x = 0; x < w; ++x, p += pixelBytes) {
            // A padded row may leave the words unaligned.
            uint16_t words[4];
            // Copies 6 or 8 bytes; words[3] is set only for 64-bit pixels, the only ones withMask
            // allows. The order is red, green, blue, the reverse of FromRGBA8.
            std::memcpy(words, p, static_cast<size_t>(pixelBytes));
            r[x] = words[0];
            g[x] = words[1];
            b[x] = words[2];
            if (m != nullptr) m[x] = words[3];
        }
    }
    if (withMask) Mask.MarkChanged();
}

void TAImage::FromRGB32(const float* pixels, int32_t bitsPerPixel)
{
    if (!IsColor() || (bitsPerPixel != 96 && bitsPerPixel != 128)) return;
    // Three or four floats a pixel, the fourth passed over; rows follow each other without
    // padding.
    const int32_t n = bitsPerPixel / 32;
    const int32_t w = Width();
    for (int32_t y = 0; y < Height(); ++y) {
        const float* p = pixels + static_cast<int64_t>(y) * w * n;
        float* r = Red->PixelPtr(0, y);
        float* g = Main->PixelPtr(0, y);
        float* b = Blue->PixelPtr(0, y);
        for (int32_t x = 0; x < w; ++x, p += n) {
            std::memcpy(r + x, p, sizeof(float));
            std::memcpy(g + x, p + 1, sizeof(float));
            std::memcpy(b + x, p + 2, sizeof(float));
        }
    }
}

} // namespace ov
