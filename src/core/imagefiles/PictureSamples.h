#pragma once

#include <cstdint>
#include <string>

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

    // The sample of pixel value V.
    int32_t operator()(float v) const;
};

TPictureSamples PictureSamplesOf(const TAImage& image);

// The header written with the samples: the image format for their depth
// and, for scaled data, display-level cards that say 0 and 65535.
void SetPictureHeader(TFitsStrings& header, const TPictureSamples& samples, int32_t width, int32_t height,
                      bool colour);

// The header as the text a picture file keeps it in: every card as ASCII
// without trailing blanks, each line ended by a line feed.
std::string PictureHeaderText(const TFitsStrings& header);

} // namespace ov
