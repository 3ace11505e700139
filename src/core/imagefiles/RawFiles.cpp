/*
 * Loads camera raw files by one of two routes. LoadDSLRRaw chooses by extension and camera model:
 * LoadRawLibRaw copies the stored mosaic straight from LibRaw, while the other files pass through
 * the function pointers in RawDecoder with a mode made from the options. On that second route the
 * order is fixed: decode and read the time, ask for the sides, resize the image, then let the
 * decoder fill the planes. LibRawSizes and FillPlaneFromMosaic also serve the LibRaw-backed
 * decoder, so a change to cropping or row order reaches both routes.
 */
#include "imagefiles/RawFiles.h"

#include "base/FileNameHelpers.h"
#include "base/image/TAImage.h"
#include "base/options/TOVOptions.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LibRawLibrary.h"
#include "imagefiles/TiffExif.h"
#include "vcl/Cursors.h"
#include "vcl/TextHelpers.h"
#include "vcl/Utf8.h"

#include <algorithm>
#include <string>

namespace ov {

namespace {

constexpr int32_t kMinVisibleSide = 100;
constexpr int32_t kMaxVisibleSide = 25000;
constexpr int32_t kMaxMargin = 4000;
// Days from 1899-12-30, the program's date origin, to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// Whatever leaves the loader, the cursor becomes each window's own again.
struct TBusyCursor
{
    // Background work, such as a thumbnail, shows the app-start cursor instead of the wait cursor.
    explicit TBusyCursor(bool background)
    {
        if (background)
            vcl::CursorAppStart();
        else
            vcl::CursorWait();
    }
    ~TBusyCursor() { vcl::CursorDefault(); }
    // A copy would restore the cursor when it is destroyed, while the work is still going on.
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

std::u16string Utf16Name(std::string_view name)
{
    std::u16string wide;
    ForEachUtf16Unit(name, [&wide](char16_t unit) { wide.push_back(unit); });
    return wide;
}

// The capture time as a date (days since 1899-12-30) through the decoder, 0
// when it fails or tells none: a decoder without a clock gives 0 seconds,
// which must not become a DATE-OBS of 1970.
int32_t DecodeWithDate(const std::string& fileName, int32_t mode, double& date)
{
    // Set before anything can fail, so that every failing path leaves no date.
    date = 0.0;
    try {
        // Held in a local so that the pointer passed below stays valid throughout the call.
        const std::u16string wide = Utf16Name(fileName);
        const int32_t result = RawDecoder.InitializeW(fileName.c_str(), mode, wide.c_str());
        if (result == 0) return 0;
        double seconds = 0.0;
        // A decoder may come without this call; the date then stays 0.
        if (RawDecoder.Time != nullptr) RawDecoder.Time(&seconds);
        // For example 946,684,800 seconds are 10,957 days, and 25,569 more give 36,526, which is
        // 2000-01-01.
        if (seconds != 0.0) date = seconds / 86400.0 + kUnixEpochDays;
        return result;
    } catch (...) {
        // An exception from the decoder counts as a file it could not decode.
        date = 0.0;
        return 0;
    }
}

} // namespace

// A thumbnail with CameraWB gives 3 + 4 = 7; a mono result without HQInterpolation gives 1 + 16 =
// 17. Binning2x2 has no effect on a mono result.
TRawDecodingMode RawDecodingMode(const TDslrOptions& options, bool thumbnail)
{
    TRawDecodingMode result;
    result.Colour = options.DCColorSynthesis || thumbnail;
    if (!options.HQInterpolation) result.Mode = kRawModeNormal;
    // This replaces the mode, so it has to come before the additions below, which it would
    // otherwise wipe out.
    if ((options.Binning2x2 && result.Colour) || thumbnail) result.Mode = kRawModeHalfSize;
    if (options.CameraWB) result.Mode += kRawModeCameraWB;
    if (options.SoftwareWB) result.Mode += kRawModeSoftwareWB;
    if (!result.Colour) result.Mode += kRawModeMosaic;
    return result;
}

// "NIKON Z 6" gives true. Empty text, as from a file without such information, gives false.
bool NeedsLibRaw(std::string_view infoText)
{
    return infoText.find("NIKON Z ") != std::string_view::npos &&
           infoText.find("NIKON Z 5") == std::string_view::npos;
}

// The sizes are filled in even when they are not usable, so a caller may apply limits of its own.
TLibRawSizes LibRawSizes(const libraw_image_sizes_t& record, bool& usable)
{
    TLibRawSizes sizes;
    sizes.RawWidth = record.raw_width;
    sizes.RawHeight = record.raw_height;
    sizes.Width = record.width;
    sizes.Height = record.height;
    sizes.LeftMargin = record.left_margin;
    sizes.TopMargin = record.top_margin;
    // LibRaw gives the pitch in bytes and a value takes two: 12,064 bytes are 6,032 values.
    sizes.PitchValues = record.raw_pitch != 0 ? record.raw_pitch / 2 : record.raw_width;
    usable = sizes.Width > kMinVisibleSide && sizes.Width < kMaxVisibleSide &&
             sizes.Height > kMinVisibleSide && sizes.Height < kMaxVisibleSide &&
             sizes.LeftMargin < kMaxMargin && sizes.TopMargin < kMaxMargin &&
             sizes.PitchValues >= sizes.RawWidth;
    return sizes;
}

int32_t LibRawBayerValue(const uint16_t* buffer, int32_t x, int32_t y, const TLibRawSizes& sizes)
{
    if (x < 0 || x >= sizes.Width || y < 0 || y >= sizes.Height) return 0;
    const int64_t column = static_cast<int64_t>(x) + sizes.LeftMargin;
    const int64_t row = static_cast<int64_t>(y) + sizes.TopMargin;
    // With a raw width of 6000 and a left margin of 100, visible column 5900 would be stored
    // column 6000, one past the row's end, and reads as 0.
    if (column >= sizes.RawWidth || row >= sizes.RawHeight) return 0;
    return buffer[row * sizes.PitchValues + column];
}

void FillPlaneFromMosaic(const uint16_t* buffer, const TLibRawSizes& sizes, float* plane)
{
    const int32_t width = sizes.Width;
    const int32_t height = sizes.Height;
    // The columns whose stored value exists; the others read 0, as
    // LibRawBayerValue gives them.
    const int32_t stored = std::clamp<int32_t>(sizes.RawWidth - sizes.LeftMargin, 0, width);
    // With a raw width of 6000, a left margin of 100 and a visible width of 5950, stored is 5900
    // and the last 50 columns become 0. A margin wider than the frame gives 0 stored columns.
    for (int32_t r = 0; r < height; ++r) {
        float* out = plane + static_cast<ptrdiff_t>(r) * width;
        // With 4000 visible rows and a top margin of 20, plane row 0 comes from stored row 4019
        // and plane row 3999 from stored row 20.
        const int64_t row = static_cast<int64_t>(height - 1 - r) + sizes.TopMargin;
        // The plane starts at the bottom of the picture, so rows missing from the frame come first
        // and the loop has to go on after them.
        if (row >= sizes.RawHeight) {
            std::fill(out, out + width, 0.0f);
            continue;
        }
        const uint16_t* in = buffer + row * sizes.PitchValues + sizes.LeftMargin;
        for (int32_t x = 0; x < stored; ++x)
            out[x] = in[x];
        std::fill(out + stored, out + width, 0.0f);
    }
}

// Sets no development parameters and never runs LibRaw's processing, so the plane receives the
// sensor values as unpacked.
void LoadRawLibRaw(const std::string& fileName, TAImage& image)
{
    if (!LibRawLoad()) return;
    libraw_data_t* handle = LibRawHandle();
    if (handle == nullptr) return;
    const TLibRawLibrary& library = LibRawLibrary();
    const TLibRawRecycle recycle{library, handle};
    if (library.libraw_open_file(handle, fileName.c_str()) != 0) return;
    bool usable = false;
    // A first look at the sizes, which spares the unpacking when they are already out of range.
    LibRawSizes(handle->rawdata.sizes, usable);
    if (!usable) return;
    if (library.libraw_unpack(handle) != 0) return;
    const libraw_rawdata_t& raw = handle->rawdata;
    // Files stored as colour pixels have no raw_image and are declined here.
    if (raw.raw_image == nullptr || raw.raw_alloc != raw.raw_image) return;
    // Unpacking sets the row pitch the data was stored with.
    const TLibRawSizes sizes = LibRawSizes(raw.sizes, usable);
    if (!usable) return;
    if (sizes.Width > TAImage::kMaxSide || sizes.Height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    // Has to precede the fill, which writes width x height floats into the main plane.
    image.Resize(sizes.Width, sizes.Height, false);
    image.Header.SetImageFormat(sizes.Width, sizes.Height, 16, false);
    FillPlaneFromMosaic(raw.raw_image, sizes, image.Main->Data);
    image.AddLoadStatus(kStatusLoaded);
}

// A return without a load status means that this loader declines the file; a status is set only
// once there is a picture to load or to refuse.
void LoadDSLRRaw(const std::string& fileName, int32_t, vcl::TBitmap* thumbnail, TAImage& image)
{
    const std::string ext = LowerCaseFileExt(fileName);
    // Taken before the extension list is looked at, so these files load whatever the option holds.
    if (ext == ".cr3") {
        LoadRawLibRaw(fileName, image);
        return;
    }
    // The empty extension needs its own test, because a search for an empty string always
    // succeeds.
    if (ext.empty() || LowerCaseAscii(GlobalOptions.Dslr.FileExtensions).find(ext) == std::string::npos)
        return;

    std::string infoText;
    if (ext == ".tif" || ext == ".nef") {
        infoText = TiffReadExif(fileName).InfoText;
        if (ext == ".nef" && NeedsLibRaw(infoText)) {
            LoadRawLibRaw(fileName, image);
            return;
        }
    }
    if (ext == ".crw") infoText = CrwReadInfo(fileName);
    if (RawDecoder.InitializeW == nullptr) return;

    const TRawDecodingMode mode = RawDecodingMode(GlobalOptions.Dslr, thumbnail != nullptr);
    double date = 0.0;
    {
        // The scope ends right after decoding, so the cursor is back before the planes are filled.
        const TBusyCursor busy(thumbnail != nullptr);
        if (DecodeWithDate(fileName, mode.Mode, date) == 0) return;
    }

    int32_t width = 0;
    int32_t height = 0;
    RawDecoder.Activate(&width, &height);
    if (width < 1 || height < 1) {
        image.AddLoadStatus(kStatusNotLoaded);
        return;
    }
    // The LibRaw-backed decoder holds no pixels for such a picture, only its sides, and relies on
    // this refusal.
    if (width > TAImage::kMaxSide || height > TAImage::kMaxSide) {
        image.AddLoadStatus(kStatusNotLoaded | kStatusTooLarge);
        return;
    }
    image.Resize(width, height, mode.Colour);
    // The decoder expects red, green, blue, and Main is the green plane of a colour image.
    if (mode.Colour)
        RawDecoder.Finalize(image.Red->Data, image.Main->Data, image.Blue->Data);
    else
        RawDecoder.Finalize(image.Main->Data, nullptr, nullptr);
    image.AddLoadStatus(kStatusLoaded);

    // A thumbnail's header tells the size of the whole picture.
    const int32_t scale = thumbnail != nullptr ? 2 : 1;
    image.Header.SetImageFormat(width * scale, height * scale, 16, mode.Colour);
    if (date != 0.0) image.Header.SetDateComment("DATE-OBS", date, "");
    image.Header.AddFromText(infoText);
}

} // namespace ov
