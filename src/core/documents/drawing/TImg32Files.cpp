#include "documents/drawing/TImg32Files.h"

#include "documents/drawing/TImg32.h"
#include "platform/ReplacingFile.h"

#include <FreeImage.h>

#include <limits>
#include <string_view>
#include <vector>

namespace ov {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kGreyPaletteBytes = 1024;

void Put16(std::string& out, uint16_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void Put32(std::string& out, uint32_t v)
{
    Put16(out, static_cast<uint16_t>(v & 0xFFFF));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

} // namespace

void TFreeImageUnload::operator()(FIBITMAP* bitmap) const
{
    FreeImage_Unload(bitmap);
}

FIBITMAP* LoadFreeImageBitmap(const std::string& fileName, int flags)
{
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
    std::vector<char> row(stride, '\0');
    for (int32_t y = 0; y < Height; ++y) {
        const uint32_t* pixels = PixelPtr(0, y);
        for (int32_t x = 0; x < Width; ++x) {
            const uint32_t c = pixels[x];
            const uint32_t red = c >> 16 & 0xFF, green = c >> 8 & 0xFF, blue = c & 0xFF;
            if (grey) {
                row[static_cast<size_t>(x)] = static_cast<char>((77 * red + 151 * green + 28 * blue) >> 8);
            } else {
                char* p = row.data() + 3 * static_cast<size_t>(x);
                p[0] = static_cast<char>(blue);
                p[1] = static_cast<char>(green);
                p[2] = static_cast<char>(red);
            }
        }
        if (!file.Write(std::string_view(row.data(), row.size()))) return false;
    }
    return file.Commit(false);
}

} // namespace ov
