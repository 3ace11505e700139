/*
 * Turns a picture file that FreeImage can read into a TAImage, and a FreeImage bitmap into a
 * 24-bit display bitmap. A load runs from the extension test in LoadFreeImageOther to
 * FreeImageLoadBitmap, which gets the bitmap, turns away failed, oversized and empty pictures,
 * looks its pixel type up in a rule table, sizes the image and then has the pixels copied in. The
 * outcome is reported through the image's load status, and an extension outside the list leaves
 * that untouched. FreeImage bitmaps made here are held in TFreeImagePtr, so the early returns
 * release them.
 */
#include "imagefiles/FreeImageLoaders.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "vcl/TBitmap.h"

#include <FreeImage.h>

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

// Bitpix is the depth of one channel, not of a pixel: FIT_RGB16 takes 48 bits per pixel and has 16
// here. A type without a row makes RuleOf return null, and the load is refused.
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

// The loop runs over the plane's own width and height, so the plane must already have the size of
// Dib. Asking for each scan line's address avoids any assumption about how FreeImage spaces its
// rows.
void CopyFloatRows(FIBITMAP* dib, TBWImage& plane)
{
    for (int32_t y = 0; y < plane.Height; ++y)
        std::memcpy(plane.PixelPtr(0, y), FreeImage_GetScanLine(dib, y),
                    static_cast<size_t>(plane.Width) * sizeof(float));
}

// The pixels of Dib (of Rule's type) into the image, sized already.
void TakePixels(FIBITMAP* dib, const TTypeRule& rule, TAImage& image)
{
    // Asked of the bitmap passed in, which for a picture of 16 bits per pixel or fewer is the
    // 32-bit copy and not the loaded one.
    const bool transparent = FreeImage_IsTransparent(dib) != 0;
    switch (rule.Type) {
    case FIT_BITMAP:
        // The depth is 24 or 32 here, because FreeImageLoadBitmap has widened anything up to 16.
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
    // Leaves FIT_RGBF and FIT_RGBAF, told apart by their 96 or 128 bits per pixel. A type added to
    // kTypeRules without a case of its own would end up here and be read as float colour.
    default:
        image.FromRGB32(reinterpret_cast<const float*>(FreeImage_GetBits(dib)),
                        static_cast<int32_t>(FreeImage_GetBPP(dib)));
        break;
    }
}

} // namespace

TFreeImagePtr FreeImageLoadFile(const std::string& fileName, TPictureVerdict* verdict)
{
    return TFreeImagePtr(LoadFreeImageBitmap(fileName, 0, verdict));
}

std::unique_ptr<vcl::TBitmap> BitmapOfFreeImage(FIBITMAP* dib)
{
    // The conversion gives a separate bitmap even when Dib is 24-bit already, so it is freed here
    // while Dib stays the caller's.
    const TFreeImagePtr rgb(FreeImage_ConvertTo24Bits(dib));
    if (rgb == nullptr) return nullptr;
    const auto width = static_cast<int32_t>(FreeImage_GetWidth(rgb.get()));
    const auto height = static_cast<int32_t>(FreeImage_GetHeight(rgb.get()));
    auto bitmap = std::make_unique<vcl::TBitmap>(width, height, vcl::TPixelFormat::pf24bit);
    // Both sides count rows from the bottom. Just the pixel bytes are copied, since FreeImage pads
    // its scan lines to 4 bytes: a width of 5 has 15 bytes of pixels in a line of 16.
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(bitmap->RowFromBottom(y), FreeImage_GetScanLine(rgb.get(), y),
                    static_cast<size_t>(width) * 3);
    return bitmap;
}

void FreeImageLoadBitmap(const std::string& fileName, int32_t, vcl::TBitmap*, TAImage& image)
{
    TPictureVerdict verdict = TPictureVerdict::Unreadable;
    const TFreeImagePtr dib = FreeImageLoadFile(fileName, &verdict);
    // Tested before the null pointer, which would otherwise catch the same file and lose the
    // kStatusTooLarge bit.
    if (verdict == TPictureVerdict::TooLarge) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    if (dib == nullptr) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    // FreeImage gives unsigned sides; in 64 bits a huge one stays positive and fails the limit
    // below, instead of turning negative.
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
    // Pixels of 8 bits or fewer are palette indices and 16-bit ones are packed, so they are
    // unpacked to four bytes each first. Pictures of 24 or 32 bits go on unchanged.
    if (rule->Type == FIT_BITMAP && FreeImage_GetBPP(pixels) <= 16) {
        widened.reset(FreeImage_ConvertTo32Bits(pixels));
        if (widened == nullptr) {
            image.AddLoadStatus(kStatusNotLoaded);
            return;
        }
        pixels = widened.get();
    }
    // The name matters for FIT_BITMAP alone; a ".pgm" that arrives as FIT_UINT16 is mono by its
    // rule already.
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
