#include "imagefiles/FreeImageLoaders.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/BinaryReads.h"
#include "imagefiles/FilePromise.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/PngChunks.h"
#include "imagefiles/TiffExif.h"
#include "platform/FileServices.h"
#include "vcl/TBitmap.h"

#include <FreeImage.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace ov {

// The 8-bit readers here and TAImage::FromRGBA8 take the bytes of a pixel as
// blue, green, red (and alpha), the order FreeImage keeps on this platform.
static_assert(FI_RGBA_BLUE == 0 && FI_RGBA_GREEN == 1 && FI_RGBA_RED == 2 && FI_RGBA_ALPHA == 3);

namespace {

struct TTypeRule
{
    FREE_IMAGE_TYPE Type;
    bool Color;
    int32_t Bitpix;
    bool FloatData;
};

constexpr TTypeRule kTypeRules[] = {
    {FIT_BITMAP, true, 8, false},   {FIT_UINT16, false, 16, false}, {FIT_INT16, false, 16, false},
    {FIT_UINT32, false, 32, false}, {FIT_INT32, false, 32, false},  {FIT_FLOAT, false, 32, true},
    {FIT_RGB16, true, 16, false},   {FIT_RGBA16, true, 16, false},  {FIT_RGBF, true, 32, true},
    {FIT_RGBAF, true, 32, true},
};

const TTypeRule* RuleOf(FREE_IMAGE_TYPE type)
{
    for (const TTypeRule& rule : kTypeRules)
        if (rule.Type == type) return &rule;
    return nullptr;
}

// Grey picture formats whose 8-bit pixels FreeImage widens to colour.
bool IsGreyPictureName(const std::string& fileName)
{
    const std::string ext = LowerCaseFileExt(fileName);
    return ext == ".pgm" || ext == ".pbm";
}

void CopyFloatRows(FIBITMAP* dib, TBWImage& plane)
{
    for (int32_t y = 0; y < plane.Height; ++y)
        std::memcpy(plane.PixelPtr(0, y), FreeImage_GetScanLine(dib, y),
                    static_cast<size_t>(plane.Width) * sizeof(float));
}

// The pixels of Dib (of Rule's type) into the image, sized already.
void TakePixels(FIBITMAP* dib, const TTypeRule& rule, TAImage& image)
{
    const bool transparent = FreeImage_IsTransparent(dib) != 0;
    switch (rule.Type) {
    case FIT_BITMAP:
        image.FromRGBA8(FreeImage_GetBits(dib), static_cast<int32_t>(FreeImage_GetBPP(dib)), transparent);
        break;
    case FIT_UINT16:
    case FIT_INT16:
        image.Main->LoadFromInt16(FreeImage_GetBits(dib), rule.Type == FIT_INT16, true);
        break;
    case FIT_UINT32:
    case FIT_INT32:
        image.Main->LoadFromInt32(FreeImage_GetBits(dib), rule.Type == FIT_INT32);
        break;
    case FIT_FLOAT:
        CopyFloatRows(dib, *image.Main);
        break;
    case FIT_RGB16:
    case FIT_RGBA16:
        image.FromRGBA16(reinterpret_cast<const uint16_t*>(FreeImage_GetBits(dib)),
                         static_cast<int32_t>(FreeImage_GetBPP(dib)), transparent);
        break;
    default:
        image.FromRGB32(reinterpret_cast<const float*>(FreeImage_GetBits(dib)),
                        static_cast<int32_t>(FreeImage_GetBPP(dib)));
        break;
    }
}

// The largest number of bytes each format's coding gives for one byte it
// stores (decoded as FreeImage holds the pixels).
// - Deflate (PNG, and the ZIP coding of EXR, whose half floats FreeImage
//   widens to floats: twice as much): at most 258 bytes for two bits.
// - LZW (GIF, TIFF): a code of at least 12 bits (9 in TIFF) stands for at
//   most 4,096 bytes.
// - Runs: PackBits (PSD, TIFF) 128 bytes for two, PCX 63 for two; Radiance
//   HDR 127 pixels of four coded bytes each for eight bytes, as 12-byte
//   float pixels.
constexpr int64_t kDeflateRatio = 1032;
constexpr int64_t kGifRatio = 4096 * 8 / 12 + 1;
constexpr int64_t kTiffLzwRatio = 4096 * 8 / 9 + 1;
constexpr int64_t kPackBitsRatio = 64;
constexpr int64_t kPcxRatio = 32;
constexpr int64_t kHdrRatio = 127 * 12 / 8 + 1;

int64_t TiffRatio(int32_t compression)
{
    switch (compression) {
    case 32773:
        return kPackBitsRatio;
    case 8:
    case 32946:
        return kDeflateRatio;
    default:
        // LZW, and what the directory does not tell (99: two or four samples).
        return kTiffLzwRatio;
    }
}

// The PNM header read as the format has it: magic, width, height and (but
// for bitmaps) the largest value, separated by blanks and comments; Offset
// is the first byte of the samples. False when the text is no PNM header.
struct TPnmHeader
{
    int32_t Kind = 0;
    int64_t Width = 0;
    int64_t Height = 0;
    int64_t MaxValue = 1;
    int64_t Offset = 0;
};

bool ReadPnmHeader(std::FILE* file, TPnmHeader& h)
{
    uint8_t text[256];
    const size_t n = std::fread(text, 1, sizeof text, file);
    if (n < 3 || text[0] != 'P' || text[1] < '1' || text[1] > '6') return false;
    h.Kind = text[1] - '0';
    size_t at = 2;
    const auto number = [&](int64_t& value) {
        while (at < n && (std::isspace(text[at]) != 0 || text[at] == '#')) {
            if (text[at] == '#')
                while (at < n && text[at] != '\n' && text[at] != '\r')
                    ++at;
            else
                ++at;
        }
        if (at >= n || std::isdigit(text[at]) == 0) return false;
        value = 0;
        while (at < n && std::isdigit(text[at]) != 0 && value < (int64_t{1} << 32))
            value = value * 10 + (text[at++] - '0');
        return true;
    };
    if (!number(h.Width) || !number(h.Height)) return false;
    if (h.Kind != 1 && h.Kind != 4 && !number(h.MaxValue)) return false;
    // One blank ends the header of the binary kinds.
    h.Offset = static_cast<int64_t>(at) + 1;
    return true;
}

// The samples a PNM header describes fit in the file: the exact rows of the
// binary kinds, at least a digit (and but for bitmaps a blank) a sample of
// the text kinds.
bool PnmFileHoldsPixels(std::FILE* file, int64_t fileSize)
{
    TPnmHeader h;
    if (!ReadPnmHeader(file, h)) return true;
    const int64_t channels = h.Kind == 3 || h.Kind == 6 ? 3 : 1;
    const int64_t samples = h.Width * h.Height * channels;
    switch (h.Kind) {
    case 1:
        return FileHolds(fileSize, h.Offset - 1, samples);
    case 2:
    case 3:
        return FileHolds(fileSize, h.Offset - 1, 2 * samples - 1);
    case 4:
        return FileHolds(fileSize, h.Offset, (h.Width + 7) / 8 * h.Height);
    default:
        return FileHolds(fileSize, h.Offset, samples * (h.MaxValue > 255 ? 2 : 1));
    }
}

// The larger of a GIF's screen and its first picture, whose bytes follow the
// picture's header; 0 x 0 when the file ends first.
struct TGifExtent
{
    int64_t Pixels = 0;
    int64_t DataOffset = 0;
};

TGifExtent GifExtent(std::FILE* file)
{
    uint8_t b[13];
    if (!ReadExactAt(file, 0, b, sizeof b)) return {};
    const int64_t screen = int64_t{GetLittleEndian16(b + 6)} * GetLittleEndian16(b + 8);
    int64_t at = 13 + ((b[10] & 0x80) != 0 ? 3 << ((b[10] & 7) + 1) : 0);
    for (int32_t blocks = 0; blocks < 1000; ++blocks) {
        if (!ReadExactAt(file, at, b, 2)) return {};
        if (b[0] == '!') {
            // An extension: its label, then sub-blocks up to an empty one.
            at += 2;
            for (uint8_t length = 1; length != 0; at += 1 + length)
                if (!ReadExactAt(file, at, &length, 1)) return {};
        } else if (b[0] == ',') {
            if (!ReadExactAt(file, at, b, 10)) return {};
            const int64_t picture = int64_t{GetLittleEndian16(b + 5)} * GetLittleEndian16(b + 7);
            const int64_t table = (b[9] & 0x80) != 0 ? 3 << ((b[9] & 7) + 1) : 0;
            return {std::max(screen, picture), at + 10 + table};
        } else {
            return {};
        }
    }
    return {};
}

// Every chunk of a PNG file, from the signature to IEND, lies within the
// file: libpng reserves the length a chunk claims before it reads the chunk,
// even when only its header is asked for.
bool PngChunksFitFile(std::FILE* file, int64_t fileSize)
{
    constexpr int64_t kSignatureBytes = 8;
    // Length and type before the data, CRC after it.
    constexpr int64_t kChunkHead = 8;
    constexpr int64_t kChunkOverhead = 12;
    for (int64_t at = kSignatureBytes; at + kChunkHead <= fileSize;) {
        uint8_t head[kChunkHead];
        if (!ReadExactAt(file, at, head, sizeof head)) return false;
        const int64_t length = GetBigEndian32(head);
        if (length > fileSize - at - kChunkOverhead) return false;
        if (std::memcmp(head + 4, "IEND", 4) == 0) break;
        at += kChunkOverhead + length;
    }
    return true;
}

} // namespace

bool FreeImageFileHoldsPixels(const std::string& fileName)
{
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(fileName.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(fileName.c_str());
    const platform::TFilePtr file = platform::OpenRegularFileStream(fileName);
    if (file == nullptr) return true;
    const int64_t fileSize = FileSizeOf(file.get());
    switch (format) {
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return PnmFileHoldsPixels(file.get(), fileSize);
    case FIF_GIF: {
        const TGifExtent gif = GifExtent(file.get());
        return CodingCanHold(fileSize - gif.DataOffset, gif.Pixels, kGifRatio);
    }
    case FIF_PNG:
        // Checked before the header-only load below, which reads the chunks.
        if (!PngChunksFitFile(file.get(), fileSize)) return false;
        break;
    default:
        break;
    }
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsNoPixels(format)) return true;
    const TFreeImagePtr header(FreeImage_Load(format, fileName.c_str(), FIF_LOAD_NOPIXELS));
    if (header == nullptr) return true;
    const int64_t decoded = int64_t{FreeImage_GetWidth(header.get())} * FreeImage_GetHeight(header.get()) *
                            FreeImage_GetBPP(header.get()) / 8;
    switch (format) {
    case FIF_TIFF: {
        // The data begin at the first strip; uncompressed ones hold all of it.
        const TTiffInfo info = TiffReadExif(fileName);
        if (info.Compression == 1) return FileHolds(fileSize, info.DataOffset, decoded);
        return CodingCanHold(fileSize - info.DataOffset, decoded, TiffRatio(info.Compression));
    }
    case FIF_PSD:
        return CodingCanHold(fileSize, decoded, kPackBitsRatio);
    case FIF_PCX:
        return CodingCanHold(fileSize, decoded, kPcxRatio);
    case FIF_HDR:
        return CodingCanHold(fileSize, decoded, kHdrRatio);
    case FIF_EXR:
        return CodingCanHold(fileSize, decoded, 2 * kDeflateRatio);
    default:
        return CodingCanHold(fileSize, decoded, kDeflateRatio);
    }
}

TFreeImagePtr FreeImageLoadFile(const std::string& fileName)
{
    return TFreeImagePtr(LoadFreeImageBitmap(fileName, 0));
}

std::unique_ptr<vcl::TBitmap> BitmapOfFreeImage(FIBITMAP* dib)
{
    const TFreeImagePtr rgb(FreeImage_ConvertTo24Bits(dib));
    if (rgb == nullptr) return nullptr;
    const auto width = static_cast<int32_t>(FreeImage_GetWidth(rgb.get()));
    const auto height = static_cast<int32_t>(FreeImage_GetHeight(rgb.get()));
    auto bitmap = std::make_unique<vcl::TBitmap>(width, height, vcl::TPixelFormat::pf24bit);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap->RowFromBottom(y), FreeImage_GetScanLine(rgb.get(), y),
                    static_cast<size_t>(width) * 3);
    return bitmap;
}

void FreeImageLoadBitmap(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    if (!FreeImageFileHoldsPixels(fileName)) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    const TFreeImagePtr dib = FreeImageLoadFile(fileName);
    if (dib == nullptr) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    const auto width = static_cast<int64_t>(FreeImage_GetWidth(dib.get()));
    const auto height = static_cast<int64_t>(FreeImage_GetHeight(dib.get()));
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    const TTypeRule* rule = RuleOf(FreeImage_GetImageType(dib.get()));
    if (rule == nullptr || width < 1 || height < 1) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }

    FIBITMAP* pixels = dib.get();
    TFreeImagePtr widened;
    if (rule->Type == FIT_BITMAP && FreeImage_GetBPP(pixels) <= 16) {
        widened.reset(FreeImage_ConvertTo32Bits(pixels));
        if (widened == nullptr) {
            image.AddLoadStatus(kStatusNotLoaded);
            return;
        }
        pixels = widened.get();
    }
    const bool color = rule->Color && !(rule->Type == FIT_BITMAP && IsGreyPictureName(fileName));
    image.Resize(static_cast<int32_t>(width), static_cast<int32_t>(height), color);
    TakePixels(pixels, *rule, image);
    if (rule->FloatData) image.FloatData = true;
    image.Header.SetImageFormat(static_cast<int32_t>(width), static_cast<int32_t>(height), rule->Bitpix,
                                color);
    image.AddLoadStatus(rule->Type == FIT_BITMAP ? kStatusPictureValues | kStatus8Bit | kStatusLoaded
                                                 : kStatusLoaded);
}

void LoadFreeImageOther(const std::string& fileName, int32_t frameIndex, vcl::TBitmap* thumbnail,
                        TAImage& image)
{
    static constexpr std::string_view kExtensions[] = {".gif", ".pcx", ".psd", ".pgm",
                                                       ".ppm", ".pbm", ".hdr", ".exr"};
    const std::string ext = LowerCaseFileExt(fileName);
    for (const std::string_view known : kExtensions)
        if (ext == known) {
            FreeImageLoadBitmap(fileName, frameIndex, thumbnail, image);
            return;
        }
}

} // namespace ov
