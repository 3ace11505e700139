#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ov {

class TAImage;
class TFitsStrings;

// How a document image becomes the whole-number samples of a picture format
// (PNG, TIFF) that keeps the data: whole numbers (not FloatData) within
// 0..255 are written as 8 bits and within 0..65535 as 16 bits, exactly; any
// other data as 16 bits scaled from the display levels, the black level 0
// and the white level 65535 (the image's minimum and maximum when the levels
// are equal), clamped.
struct TPictureSamples
{
    bool Exact = true;
    int32_t Bits = 8;
    double Black = 0.0;
    double Scale = 1.0;
    // The samples keep the values: value = Black + sample / Scale, which the
    // header states as BZERO and BSCALE.
    bool KeepsValues = false;

    // The sample of pixel value V.
    int32_t operator()(float v) const;
};

TPictureSamples PictureSamplesOf(const TAImage& image);

// For a file whose header carries BZERO and BSCALE (PNG): whole numbers
// within 0..65535 as PictureSamplesOf; other data as 16 bits counted from
// the minimum, in steps of 1 for whole numbers spanning at most 65535, else
// in 65535 steps over the range, so that reading the file gives the values
// back (exactly, or to a 65535th of their range).
TPictureSamples ValueKeepingSamplesOf(const TAImage& image);

// BZERO and BSCALE of a header kept as picture-file text (0 and 1 when the
// text has none).
void PictureScaleOf(std::string_view text, double& bzero, double& bscale);

// The header written with the samples: the image format for their depth
// and, for scaled data, display-level cards that say 0 and 65535, or BZERO
// and BSCALE for samples that keep the values.
void SetPictureHeader(TFitsStrings& header, const TPictureSamples& samples, int32_t width, int32_t height,
                      bool colour);

// The header as the text a picture file keeps it in: every card as ASCII
// without trailing blanks, each line ended by a line feed.
std::string PictureHeaderText(const TFitsStrings& header);

} // namespace ov
