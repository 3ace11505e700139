/*
 * Decodes a camera raw file through LibRaw in one call and hands the pixels out in later ones.
 * RawDecoderInitializeW empties the shared static picture, then Decode opens and unpacks the file
 * and copies either the mosaic or a developed picture into it. RawDecoderTime and
 * RawDecoderActivate only read that picture and can be repeated. RawDecoderFinalize copies it into
 * the caller's planes and empties it, so the time and the sides have to be asked for first.
 */
#include "imagefiles/RawDecoderLibRaw.h"

#include "base/ParallelFor.h"
#include "base/image/TAImage.h"
#include "imagefiles/ImaFiles.h"
#include "imagefiles/LibRawLibrary.h"
#include "imagefiles/RawFiles.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>
#include <vector>

namespace ov {

namespace {

// Mask for the development choice: mode 7 (3 + 4) leaves 3, half size, and mode 17 (1 + 16) leaves
// 1.
constexpr int32_t kModeDevelopmentBits = 3;
constexpr int32_t kQualityAHD = 3;
constexpr int32_t kQualityPPG = 2;
// Developed pictures with fewer rows than this are copied on one thread.
constexpr int32_t kParallelRows = 256;

// The picture between InitializeW and Finalize. LibRaw's handle is recycled
// before InitializeW returns: the picture is the decoder's own copy.
struct THeldPicture
{
    // The sides can be set while both vectors are empty: a picture beyond kMaxSide keeps its sides
    // and no pixels.
    int32_t Width = 0;
    int32_t Height = 0;
    double Seconds = 0.0;
    // The visible mosaic, rows as the planes keep them (bottom first).
    std::vector<float> Mosaic;
    // A developed picture: Colours (1 or 3) values a pixel, top row first.
    std::vector<uint16_t> Developed;
    // Stays 0 for a mosaic.
    int32_t Colours = 0;
};

THeldPicture& Held()
{
    static THeldPicture picture;
    return picture;
}

// LibRaw made its timestamp from the camera's clock text with mktime, as a
// local time of this computer. The clock's own reading comes back by turning
// the stamp into local broken-down time and reading that as UTC; otherwise
// DATE-OBS would shift with the computer's time zone.
double CameraClockSeconds(time_t stamp)
{
    // 0 means no time and has to stay 0: one hour east of UTC the conversion below would turn it
    // into 3600, which a caller would take for a real date.
    if (stamp == 0) return 0.0;
    std::tm local{};
    if (localtime_r(&stamp, &local) == nullptr) return 0.0;
    // With a clock reading of 12:00 on a computer two hours ahead of UTC, the stamp stands for
    // 10:00 UTC, local time gives 12:00 back, and timegm stores that 12:00 as UTC.
    return static_cast<double>(timegm(&local));
}

// Each of these fields is written for every file, so no setting of an earlier decode lingers in a
// handle that is used again.
void SetDevelopment(libraw_output_params_t& params, const TLibRawDevelopment& development)
{
    params.half_size = development.HalfSize;
    params.use_camera_wb = development.UseCameraWB;
    params.use_auto_wb = development.UseAutoWB;
    params.user_qual = development.Quality;
    // HoldDeveloped accepts 16-bit pictures only, so the two must change together.
    params.output_bps = 16;
    params.gamm[0] = 1.0;
    params.gamm[1] = 1.0;
    params.no_auto_bright = 1;
    params.output_color = 1;
    params.user_flip = 0;
}

// Copies the visible mosaic, already turned bottom row first. The usable flag is not consulted
// here: only empty sides and a pitch shorter than a raw row are refused, so the side limits of
// LibRawSizes do not apply on this path.
bool HoldMosaic(const libraw_rawdata_t& raw, THeldPicture& held)
{
    bool usable = false;
    const TLibRawSizes sizes = LibRawSizes(raw.sizes, usable);
    if (sizes.Width < 1 || sizes.Height < 1 || sizes.PitchValues < sizes.RawWidth) return false;
    held.Width = sizes.Width;
    held.Height = sizes.Height;
    // Too large a picture is only reported, for the loader to refuse.
    if (held.Width > TAImage::kMaxSide || held.Height > TAImage::kMaxSide) return true;
    held.Mosaic.resize(static_cast<size_t>(held.Width) * static_cast<size_t>(held.Height));
    FillPlaneFromMosaic(raw.raw_image, sizes, held.Mosaic.data());
    return true;
}

// Develops the unpacked file and copies the result. True with Developed empty means the picture is
// too large, which the loader sees from the sides.
bool HoldDeveloped(const TLibRawLibrary& library, libraw_data_t* handle, THeldPicture& held)
{
    if (library.libraw_dcraw_process(handle) != 0) return false;
    int error = 0;
    libraw_processed_image_t* picture = library.libraw_dcraw_make_mem_image(handle, &error);
    if (picture == nullptr) return false;
    // The cast comes first because two 16-bit sides multiplied as int can overflow. A picture of
    // 6000 x 4000 in 3 colours has 72,000,000 values and needs 144,000,000 bytes.
    const size_t values = static_cast<size_t>(picture->width) * picture->height * picture->colors;
    // The copy below reads values * 2 bytes as 16-bit numbers, so the type, the depth and the size
    // of LibRaw's buffer must all agree first.
    const bool fits = picture->type == LIBRAW_IMAGE_BITMAP && picture->bits == 16 &&
                      (picture->colors == 1 || picture->colors == 3) && picture->width > 0 &&
                      picture->height > 0 && picture->data_size >= values * sizeof(uint16_t);
    if (fits) {
        held.Width = picture->width;
        held.Height = picture->height;
        held.Colours = picture->colors;
        if (held.Width <= TAImage::kMaxSide && held.Height <= TAImage::kMaxSide) {
            held.Developed.resize(values);
            std::memcpy(held.Developed.data(), picture->data, values * sizeof(uint16_t));
        }
    }
    // This buffer is separate from the handle, and recycling the handle does not free it.
    library.libraw_dcraw_clear_mem(picture);
    return fits;
}

int32_t Decode(const char* name, int32_t mode)
{
    if (!LibRawLoad()) return 0;
    libraw_data_t* handle = LibRawHandle();
    if (handle == nullptr) return 0;
    const TLibRawLibrary& library = LibRawLibrary();
    // Stands before the open so that each return below it leaves the handle recycled.
    const TLibRawRecycle recycle{library, handle};
    if (library.libraw_open_file(handle, name) != 0) return 0;
    const TLibRawDevelopment development = LibRawDevelopmentForMode(mode);
    SetDevelopment(handle->params, development);
    // Fills rawdata, which the choice below inspects and both Hold functions depend on.
    if (library.libraw_unpack(handle) != 0) return 0;

    THeldPicture& held = Held();
    held.Seconds = CameraClockSeconds(library.libraw_get_imgother(handle)->timestamp);
    const libraw_rawdata_t& raw = handle->rawdata;
    const bool singlePlane = raw.raw_image != nullptr && raw.raw_alloc == raw.raw_image;
    // Pictures stored as colour pixels have no mosaic: they are developed
    // and given as one plane.
    const bool done =
        development.Mosaic && singlePlane ? HoldMosaic(raw, held) : HoldDeveloped(library, handle, held);
    // The time was stored before the pixels, so a failure clears the whole picture and leaves 0
    // seconds and 0 x 0.
    if (!done) held = THeldPicture{};
    return done ? 1 : 0;
}

// Row Y of the plane (bottom first) from the developed picture's rows.
void TakeDevelopedRow(const THeldPicture& held, int32_t y, float* first, float* second, float* third)
{
    const size_t offset = static_cast<size_t>(y) * held.Width;
    // The source runs top row first: with 4 rows, plane row 0 is taken from source row 3.
    const uint16_t* in =
        held.Developed.data() + static_cast<size_t>(held.Height - 1 - y) * held.Width * held.Colours;
    float* red = first != nullptr ? first + offset : nullptr;
    float* green = second != nullptr ? second + offset : nullptr;
    float* blue = third != nullptr ? third + offset : nullptr;
    // A grey picture gives the same values to each plane asked for.
    if (held.Colours == 1) {
        for (float* plane : {red, green, blue})
            if (plane != nullptr) std::copy(in, in + held.Width, plane);
        return;
    }
    // A missing second plane marks the request for one plane, and the first must then exist.
    // Values 300, 600 and 900 become 600.
    if (green == nullptr) {
        for (int32_t x = 0; x < held.Width; ++x, in += 3)
            red[x] = (static_cast<float>(in[0]) + in[1] + in[2]) * (1.0f / 3.0f);
        return;
    }
    for (int32_t x = 0; x < held.Width; ++x, in += 3) {
        if (red != nullptr) red[x] = in[0];
        green[x] = in[1];
        if (blue != nullptr) blue[x] = in[2];
    }
}

} // namespace

// Mode 7 gives half size, PPG and the camera's white balance; mode 16 gives AHD with Mosaic set,
// though a mosaic that can be held as stored is never interpolated.
TLibRawDevelopment LibRawDevelopmentForMode(int32_t mode)
{
    TLibRawDevelopment development;
    const int32_t kind = mode & kModeDevelopmentBits;
    development.HalfSize = kind == kRawModeHalfSize ? 1 : 0;
    development.Quality = kind == 0 ? kQualityAHD : kQualityPPG;
    development.UseCameraWB = (mode & kRawModeCameraWB) != 0 ? 1 : 0;
    development.UseAutoWB = (mode & kRawModeSoftwareWB) != 0 ? 1 : 0;
    development.Mosaic = (mode & kRawModeMosaic) != 0;
    return development;
}

// Releasing first means that a failed call cannot leave the previous file's picture to be
// collected. Running out of memory while copying counts as an ordinary failure and drops what was
// held so far.
int32_t RawDecoderInitializeW(const char* name, int32_t mode, const char16_t*)
{
    RawDecoderRelease();
    if (name == nullptr) return 0;
    try {
        return Decode(name, mode);
    } catch (const std::bad_alloc&) {
        RawDecoderRelease();
        return 0;
    }
}

// Sides above the program's limit are reported as they are, so the caller must compare them before
// it reserves planes.
void RawDecoderActivate(int32_t* width, int32_t* height)
{
    const THeldPicture& held = Held();
    if (width != nullptr) *width = held.Width;
    if (height != nullptr) *height = held.Height;
}

// Each plane given must have room for width x height floats. When only the sides are held, no
// plane is touched.
void RawDecoderFinalize(float* first, float* second, float* third)
{
    THeldPicture& held = Held();
    const size_t count = static_cast<size_t>(held.Width) * static_cast<size_t>(held.Height);
    if (!held.Mosaic.empty() && held.Mosaic.size() == count) {
        for (float* plane : {first, second, third})
            if (plane != nullptr) std::copy(held.Mosaic.begin(), held.Mosaic.end(), plane);
    } else if (!held.Developed.empty()) {
        const int32_t rows = held.Height;
        // Each row index is handed out once and each row writes its own stretch of the planes, so
        // the threads need no lock.
        const int32_t threads = rows >= kParallelRows ? ThreadCount() : 1;
        TSyncCounter counter(threads);
        TSyncCounter::ParCall(counter, [&] {
            for (int32_t y = counter.NextIndex(); y < rows; y = counter.NextIndex())
                TakeDevelopedRow(held, y, first, second, third);
        });
    }
    RawDecoderRelease();
}

void RawDecoderTime(double* seconds)
{
    if (seconds != nullptr) *seconds = Held().Seconds;
}

void RawDecoderRelease()
{
    // Assigning a fresh picture also gives back the memory of the vectors, which clearing them
    // would keep.
    Held() = THeldPicture{};
}

// Until a decoder is bound, LoadDSLRRaw finds InitializeW null and leaves the file alone.
void BindRawDecoderToLibRaw(TRawDecoderLibrary& decoder)
{
    decoder.InitializeW = RawDecoderInitializeW;
    decoder.Activate = RawDecoderActivate;
    decoder.Finalize = RawDecoderFinalize;
    decoder.Time = RawDecoderTime;
}

} // namespace ov
