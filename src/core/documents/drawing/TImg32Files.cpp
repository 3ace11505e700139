#include "documents/drawing/TImg32Files.h"

#include "base/BinaryWrites.h"
#include "documents/drawing/TImg32.h"
#include "platform/ReplacingFile.h"

#include <FreeImage.h>
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace ov {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kGreyPaletteBytes = 1024;

// Installed by the image-file layer when the program starts; the loaders of
// the GUI thread and of the read-ahead thread ask it.
std::atomic<TPictureFileCheck> PictureFileCheck{nullptr};

// Bytes handed to the file at a time.
constexpr size_t kWriteBytes = size_t{1} << 22;

// One row of the grey file; the padding after it stays as it is (zero).
void GreyRow(const uint32_t* pixels, int32_t n, uint8_t* out)
{
    for (int32_t x = 0; x < n; ++x) {
        const uint32_t c = pixels[x];
        out[x] = static_cast<uint8_t>((77 * (c >> 16 & 0xFF) + 151 * (c >> 8 & 0xFF) + 28 * (c & 0xFF)) >> 8);
    }
}

// One row of the colour file: blue, green, red per pixel. Four pixels at a
// time lose their transparency bytes inside one register: each 64-bit half
// closes up its two pixels into six bytes, then the upper six bytes move down
// beside the lower ones.
void ColourRow(const uint32_t* pixels, int32_t n, uint8_t* out)
{
    const __m128i lowPixel = _mm_set1_epi64x(0x0000000000FFFFFF);
    const __m128i highPixel = _mm_set1_epi64x(0x0000FFFFFF000000);
    const __m128i firstSix = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
    const __m128i secondSix = _mm_set_epi32(0, -1, static_cast<int32_t>(0xFFFF0000u), 0);
    int32_t x = 0;
    for (; x + 4 <= n; x += 4, out += 12) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i pairs =
            _mm_or_si128(_mm_and_si128(v, lowPixel), _mm_and_si128(_mm_srli_epi64(v, 8), highPixel));
        const __m128i twelve =
            _mm_or_si128(_mm_and_si128(pairs, firstSix), _mm_and_si128(_mm_srli_si128(pairs, 2), secondSix));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), twelve);
        const uint32_t last = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(twelve, 8)));
        std::memcpy(out + 8, &last, sizeof last);
    }
    for (; x < n; ++x, out += 3) {
        const uint32_t c = pixels[x];
        out[0] = static_cast<uint8_t>(c);
        out[1] = static_cast<uint8_t>(c >> 8);
        out[2] = static_cast<uint8_t>(c >> 16);
    }
}

} // namespace

void TFreeImageUnload::operator()(FIBITMAP* bitmap) const
{
    FreeImage_Unload(bitmap);
}

void SetPictureFileCheck(TPictureFileCheck check)
{
    PictureFileCheck = check;
}

FIBITMAP* LoadFreeImageBitmap(const std::string& fileName, int flags, TPictureVerdict* verdict)
{
    const TPictureFileCheck check = PictureFileCheck;
    const TPictureVerdict judged = check != nullptr ? check(fileName) : TPictureVerdict::Unreadable;
    if (verdict != nullptr) *verdict = judged;
    if (judged != TPictureVerdict::Readable) return nullptr;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fileName.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(fileName.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) return nullptr;
    return FreeImage_Load(format, fileName.c_str(), flags);
}

FIBITMAP* ToFreeImage32(FIBITMAP* bitmap)
{
    if (bitmap == nullptr) return nullptr;
    const unsigned bits = FreeImage_GetBPP(bitmap);
    if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && (bits == 24 || bits == 32)) return bitmap;
    FIBITMAP* converted = FreeImage_ConvertTo32Bits(bitmap);
    FreeImage_Unload(bitmap);
    return converted;
}

bool TImg32::LoadFromFile(const std::string& fileName)
{
    const TFreeImagePtr picture(ToFreeImage32(LoadFreeImageBitmap(fileName, 0)));
    if (picture == nullptr) return false;
    const unsigned w = FreeImage_GetWidth(picture.get());
    const unsigned h = FreeImage_GetHeight(picture.get());
    const unsigned bits = FreeImage_GetBPP(picture.get());
    constexpr uint64_t kLargest = std::numeric_limits<int32_t>::max();
    if (w < 1 || h < 1 || static_cast<uint64_t>(w) * h > kLargest) return false;
    // Rows are read as FreeImage lays them out: 24-bit rows padded to 4
    // bytes, 32-bit rows without padding.
    const uint64_t rowBytes = (static_cast<uint64_t>(w) * (bits / 8) + 3) / 4 * 4;
    if (FreeImage_GetPitch(picture.get()) != rowBytes) return false;
    SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
    const BYTE* pixels = FreeImage_GetBits(picture.get());
    if (bits == 24)
        LoadRGB24(pixels, true);
    else
        LoadPixels(reinterpret_cast<const uint32_t*>(pixels), true);
    return true;
}

bool TImg32::SaveBmp(const std::string& fileName, bool grey) const
{
    const size_t bytesPerPixel = grey ? 1 : 3;
    const size_t stride = (static_cast<size_t>(Width) * bytesPerPixel + 3) / 4 * 4;
    const size_t paletteBytes = grey ? kGreyPaletteBytes : 0;
    const size_t imageBytes = stride * static_cast<size_t>(Height);
    const size_t fileBytes = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes + imageBytes;
    if (fileBytes > std::numeric_limits<uint32_t>::max()) return false;

    std::string head;
    Put16(head, 0x4D42); // "BM"
    Put32(head, static_cast<uint32_t>(fileBytes));
    Put32(head, 0);
    Put32(head, static_cast<uint32_t>(kFileHeaderBytes + kInfoHeaderBytes + paletteBytes));
    Put32(head, kInfoHeaderBytes);
    Put32(head, static_cast<uint32_t>(Width));
    Put32(head, static_cast<uint32_t>(Height)); // positive: bottom row first
    Put16(head, 1);
    Put16(head, static_cast<uint16_t>(8 * bytesPerPixel));
    Put32(head, 0); // no compression
    Put32(head, static_cast<uint32_t>(imageBytes));
    Put32(head, 0);
    Put32(head, 0);
    Put32(head, grey ? 256 : 0);
    Put32(head, 0);
    if (grey)
        for (uint32_t i = 0; i < 256; ++i)
            Put32(head, i * 0x010101u);

    platform::TReplacingFile file(fileName);
    if (!file.Open() || !file.Write(head)) return false;
    // Rows are converted into a buffer of about four megabytes, written whenever
    // it is full and after the last row.
    const size_t rowsPerWrite = std::max<size_t>(1, kWriteBytes / std::max<size_t>(stride, 1));
    std::vector<char> buffer(stride * std::min(rowsPerWrite, static_cast<size_t>(std::max(Height, 1))), '\0');
    size_t used = 0;
    for (int32_t y = 0; y < Height; ++y) {
        uint8_t* row = reinterpret_cast<uint8_t*>(buffer.data() + used);
        if (grey)
            GreyRow(PixelPtr(0, y), Width, row);
        else
            ColourRow(PixelPtr(0, y), Width, row);
        used += stride;
        if (used == buffer.size() || y == Height - 1) {
            if (!file.Write(std::string_view(buffer.data(), used))) return false;
            used = 0;
        }
    }
    return file.Commit(false);
}

} // namespace ov
