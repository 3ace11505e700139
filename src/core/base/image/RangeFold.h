#pragma once

#include "base/image/TBWImage.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ov {

class TAImage;

// The value range and background of an image (TAImage::UpdateMinMaxRounded
// then UpdateBackground) taken by the last pass of an operation as it writes
// its rows, while they are still in the cache, instead of by a second pass
// over the whole image and reads all over it afterwards. The pass hands every
// row it has written over to Rows (or Repaired); once all rows of all planes
// came, Store gives the image the same pixels, Minimum, Maximum, Background
// and SymmetricNoise the separate passes would have. Rows of different
// planes, or different rows of one plane, may come from several threads at
// once.
class TRangeFold
{
public:
    // For Image as it is now (its planes, sizes and FloatData).
    explicit TRangeFold(TAImage& image);

    // Rows Y0 .. Y1 of Plane (one of the image's) are final: unusable values
    // become 0, and unless the image holds real data the values are rounded
    // to whole numbers, as UpdateMinMaxRounded does; their extremes are kept,
    // and the means of the background's sample cells that lie in them. A
    // plane that is not the image's is left alone.
    void Rows(TBWImage& plane, int32_t y0, int32_t y1);

    // Whether Rows and Repaired take Plane: one of the image's, of the size
    // the fold was made for.
    bool Takes(const TBWImage& plane) const;

    // Whether the rows are rounded besides repaired (the image holds whole
    // numbers).
    bool Rounds() const { return round_; }

    // Rows Y0 .. Y1 of Plane (one the fold takes) are final and already as
    // Rows would leave them, Min and Max their extremes as the min/max kernels
    // report them: the pass that wrote them repaired the values as it stored
    // them. The background's sample cells in them are taken as by Rows.
    void Repaired(TBWImage& plane, int32_t y0, int32_t y1, float min, float max);

    // Minimum, Maximum, Background and SymmetricNoise of the image from the
    // rows handed over, when every row of every plane was; false (the image's
    // range and background untouched) otherwise.
    bool Store();

private:
    struct TPlaneRows
    {
        TBWImage* Plane = nullptr;
        int32_t Width = 0;
        std::vector<TBWImage::TMinMax> Extremes;
        std::vector<uint8_t> Done;
        // The cells the background estimate samples, their means and which
        // of them were taken as their rows came.
        std::vector<int32_t> Cells;
        std::vector<float> Means;
        std::vector<uint8_t> Taken;
    };

    // The means of the cells of Rows that lie in rows Y0 .. Y1 (final).
    static void TakeCells(TPlaneRows& rows, int32_t y0, int32_t y1);
    // The estimate of the plane of Rows, all its rows final.
    static float Background(TPlaneRows& rows);

    // The rows of Plane, or -1 for a plane the fold does not take.
    int32_t PlaneIndex(const TBWImage& plane) const;

    TAImage& image_;
    bool round_;
    bool vector_;
    bool usable_ = true;
    std::array<TPlaneRows, 3> planes_;
};

} // namespace ov
