#pragma once

#include <libraw/libraw_types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TAImage;
class TDslrOptions;

// Raw files of digital cameras. The DSLR loader (slot 10 of the loader
// table, LoadDSLRRaw in ImaFiles.h) hands a file with one of the extensions
// of option FileExtensions to the raw-decoding library bound in RawDecoder,
// which develops it as the options ask (RawDecodingMode) and tells the
// capture time. Two kinds of file go straight to LibRaw instead, which gives
// the undeveloped sensor mosaic only (LoadRawLibRaw): ".cr3" files, and
// ".nef" files of the Nikon Z models other than the Z 5 (NeedsLibRaw). The
// camera's EXIF or CRW lines (TiffExif.h) become header cards.

// Bits of the decoding mode handed to the raw-decoding library. The low two
// bits choose the development: 0 high-quality interpolation, 1 the normal
// one, 3 a half-size picture; the others add to them.
inline constexpr int32_t kRawModeNormal = 1;
inline constexpr int32_t kRawModeHalfSize = 3;
inline constexpr int32_t kRawModeCameraWB = 4;
inline constexpr int32_t kRawModeSoftwareWB = 8;
// The sensor's mosaic as one mono plane, without colour synthesis.
inline constexpr int32_t kRawModeMosaic = 16;

struct TRawDecodingMode
{
    int32_t Mode = 0;
    // The result has three colour planes.
    bool Colour = false;
};

// The mode for the options: colour when DCColorSynthesis is on or a
// thumbnail is asked; 0, or 1 without HQInterpolation, replaced by 3 for a
// thumbnail or for Binning2x2 with a colour result; then + 4 with CameraWB,
// + 8 with SoftwareWB and + 16 for a mono result.
TRawDecodingMode RawDecodingMode(const TDslrOptions& options, bool thumbnail);

// The information lines name a Nikon Z camera other than the Z 5: they hold
// "NIKON Z " but not "NIKON Z 5".
bool NeedsLibRaw(std::string_view infoText);

// The sides of a raw picture in LibRaw's record: the stored frame, the
// visible part and where that part starts in the frame, each an unsigned
// 16-bit value as the record keeps them, and the distance between the
// starts of two stored rows in values, which exceeds the raw width where
// the decoder pads its rows.
struct TLibRawSizes
{
    uint16_t RawWidth = 0;
    uint16_t RawHeight = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
    uint16_t LeftMargin = 0;
    uint16_t TopMargin = 0;
    uint32_t PitchValues = 0;
};

// The sizes of LibRaw's record, and whether they are usable: both visible
// sides above 100 and below 25,000, both margins below 4,000, and rows at
// least a raw width apart. The row pitch is raw_pitch / 2 once the raw data
// is unpacked, the raw width before.
TLibRawSizes LibRawSizes(const libraw_image_sizes_t& record, bool& usable);

// The sensor value of visible pixel (X, Y), row 0 the top one as stored: 0
// outside the visible part and wherever the margins would reach past the
// stored frame; else the value at (Y + top margin) x pitch + X + left margin.
int32_t LibRawBayerValue(const uint16_t* buffer, int32_t x, int32_t y, const TLibRawSizes& sizes);

// Fills a plane of the visible size with LibRawBayerValue of every pixel,
// the last visible row as plane row 0, as the program keeps rows.
void FillPlaneFromMosaic(const uint16_t* buffer, const TLibRawSizes& sizes, float* plane);

// Decodes the file through LibRaw into a mono 16-bit image of the visible
// mosaic (status 128), or 768 when a side exceeds 30,000 pixels. Declines
// without a status when LibRaw is missing, the file is not one it reads, its
// sizes are not usable or it holds no single-plane mosaic.
void LoadRawLibRaw(const std::string& fileName, TAImage& image);

} // namespace ov
