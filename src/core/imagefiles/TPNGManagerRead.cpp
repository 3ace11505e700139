// Reading PNG files: the image header, palette and FITS header text, and the
// pixel data.

#include "imagefiles/TPNGManager.h"

#include "base/ZlibUncompress.h"
#include "platform/FilePtr.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace ov {

namespace {

constexpr size_t kIhdrBytes = 13;
constexpr int64_t kLargestPalette = 768;
// The smallest file that can hold a signature, IHDR and IEND is larger.
constexpr int64_t kSmallestFile = 20;
constexpr size_t kFirstReadChunk = 8;
// Deflate gives at most 258 bytes for the two bits of a shortest match code:
// a stream cannot inflate to more than this many times its size (plus a few
// bytes), so images larger than that are not read from it.
constexpr size_t kLargestInflateRatio = 1032;
constexpr size_t kInflateSlack = 1024;

using platform::TFilePtr;

// The depths the PNG standard allows with each colour type.
bool IsValidFormat(int32_t colorType, int32_t bitDepth)
{
    switch (colorType) {
    case 0:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 || bitDepth == 16;
    case 3:
        return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
    case 2:
    case 4:
    case 6:
        return bitDepth == 8 || bitDepth == 16;
    default:
        return false;
    }
}

bool ReadExactly(std::FILE* file, void* buffer, size_t size)
{
    return std::fread(buffer, 1, size, file) == size;
}

// The data of every IDAT chunk, in file order, moved to the front of the
// file's bytes; their total size. Lengths are trusted only as far as the
// file reaches.
size_t GatherImageData(uint8_t* bytes, size_t size)
{
    size_t gathered = 0;
    size_t position = kFirstReadChunk;
    while (size - position >= 8) {
        const size_t length = GetBigEndian32(bytes + position);
        const std::string_view type(reinterpret_cast<const char*>(bytes + position + 4), 4);
        if (length > kPngMaxChunkLength || type == "IEND") break;
        const size_t available = std::min(length, size - position - 8);
        if (type == "IDAT") {
            std::memmove(bytes + gathered, bytes + position + 8, available);
            gathered += available;
        }
        if (available < length || size - position - 8 - length < 4) break;
        position += 12 + length;
    }
    return gathered;
}

} // namespace

bool TPNGManager::ReadInfoFile(const std::string& fileName)
{
    Width = Height = ColorType = BitDepth = 0;
    IsColor = IsPalette = Interlaced = HasAlpha = InvertedMono = false;
    Text.clear();
    Palette = {};
    const TFilePtr file(std::fopen(fileName.c_str(), "rb"));
    if (file == nullptr) return false;
    uint8_t signature[4];
    if (!ReadExactly(file.get(), signature, sizeof signature) || signature[0] != 0x89 ||
        signature[1] != 'P' || signature[2] != 'N' || signature[3] != 'G')
        return false;

    int64_t position = -1;
    uint8_t ihdr[kIhdrBytes];
    if (PngFindChunkFile(file.get(), "IHDR", position) < static_cast<int64_t>(kIhdrBytes) ||
        !ReadExactly(file.get(), ihdr, sizeof ihdr))
        return false;
    const uint32_t width = GetBigEndian32(ihdr);
    const uint32_t height = GetBigEndian32(ihdr + 4);
    // The PNG standard's sides are 1 to 2^31 - 1.
    if (width < 1 || height < 1 || width > kPngMaxChunkLength || height > kPngMaxChunkLength) return false;
    Width = static_cast<int32_t>(width);
    Height = static_cast<int32_t>(height);
    BitDepth = ihdr[8];
    ColorType = ihdr[9];
    Interlaced = ihdr[12] != 0;
    IsPalette = ColorType == 3;
    IsColor = ColorType == 2 || ColorType == 6;
    HasAlpha = ColorType == 4 || ColorType == 6;
    UpdateBytesPerPixel();

    if (IsPalette) {
        position = -1;
        const int64_t length = PngFindChunkFile(file.get(), "PLTE", position);
        // The indexes of a palette image name colours only its palette gives:
        // without one the file is damaged, not black.
        if (length < 1) return false;
        if (length <= kLargestPalette) {
            uint8_t bytes[kLargestPalette] = {};
            if (!ReadExactly(file.get(), bytes, static_cast<size_t>(length))) return false;
            for (size_t i = 0; i < Palette.size(); ++i)
                Palette[i] = {bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]};
        }
        const auto weight = [](const TPngRgb& c) { return 2 * c.Green + c.Red + c.Blue; };
        InvertedMono = weight(Palette[1]) < weight(Palette[0]);
    }

    position = -1;
    for (int64_t length; (length = PngFindChunkFile(file.get(), "tEXt", position)) >= 0;) {
        Text.resize(static_cast<size_t>(length));
        if (!ReadExactly(file.get(), Text.data(), Text.size())) {
            Text.clear();
            return false;
        }
        if (Text.starts_with(kTextKey)) return true;
    }
    Text.clear();
    return true;
}

bool TPNGManager::StreamCanHold(size_t streamSize) const
{
    size_t rowLength = 0, dataSize = 0;
    if (!ScanlineSizes(rowLength, dataSize)) return false;
    return dataSize <= kInflateSlack || (dataSize - kInflateSlack) / kLargestInflateRatio <= streamSize;
}

bool TPNGManager::FileCanHoldPixels(int64_t fileSize) const
{
    return fileSize > 0 && StreamCanHold(static_cast<size_t>(fileSize));
}

bool TPNGManager::ReadPixelsFile(const std::string& fileName, bool unfilter)
{
    const int64_t fileSize = FileSizeOf(fileName);
    if (fileSize < kSmallestFile) return false;
    if (!ReadInfoFile(fileName) || Interlaced || !IsValidFormat(ColorType, BitDepth)) return false;

    const auto size = static_cast<size_t>(fileSize);
    const std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
    if (bytes == nullptr) return false;
    {
        const TFilePtr file(std::fopen(fileName.c_str(), "rb"));
        if (file == nullptr || !ReadExactly(file.get(), bytes.get(), size)) return false;
    }
    const size_t streamSize = GatherImageData(bytes.get(), size);

    if (!StreamCanHold(streamSize)) return false;
    // The header text read above stays; Allocate would drop it.
    std::string text = std::move(Text);
    const bool allocated = Allocate();
    Text = std::move(text);
    if (!allocated || ZlibUncompress(Data.get(), bytes.get(), streamSize, DataSize) < 0) return false;
    if (unfilter)
        for (int32_t row = 0; row < Height; ++row)
            UnfilterRow(row);
    return true;
}

} // namespace ov
