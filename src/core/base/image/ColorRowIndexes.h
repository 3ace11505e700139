#pragma once

#include "base/image/SelectionRender.h"

#include <cstdint>
#include <memory>

namespace ov {

class TAImage;
class TBWImage;

// The display-table index of every pixel of the three planes of an image at
// fixed levels, kept while a curve is dragged: a drag step changes only the
// tables, so each step looks the bytes up by these indexes instead of
// converting the floats again. An index is what the renderers pick for a
// value: 0 .. 4095 a table entry, kBelow a value at or below black (byte 0),
// kAbove one at or above white (byte 255). The pixels drawn through them are
// those of TAImage::RenderColorRows bit for bit. The indexes of a row are
// taken the first time the row is drawn, so the first step costs about a
// render from the planes and rows never drawn cost nothing.
//
// Matches tells the planes, the size and the levels apart, not the pixel
// values: the holder drops the indexes once the pixels may change (the curve
// dialog keeps them from the press on a curve point to the release).
class TColorRowIndexes
{
public:
    static constexpr uint16_t kBelow = 4096;
    static constexpr uint16_t kAbove = 4097;

    // Ready for Image at the levels (the tables are not used): what is held
    // is kept when it Matches, else room is made for new indexes, none taken
    // yet. False, holding nothing, when the memory for them is not there or
    // the image has no pixels.
    bool Prepare(const TAImage& image, const TColorRowLevels& levels);
    // Holds the indexes of Image's planes at these levels.
    bool Matches(const TAImage& image, const TColorRowLevels& levels) const;
    void Clear();

    // Takes the indexes of pixels X0 .. X1 of row Y where they are not yet
    // held. Different rows may be taken by different threads at once.
    void TakeRow(int32_t y, int32_t x0, int32_t x1);

    int32_t Width() const { return width_; }
    // Index planes, one index a pixel, numbered as in the planes: red, green,
    // blue.
    const uint16_t* Red() const { return indexes_.get(); }
    const uint16_t* Green() const { return indexes_.get() + count_; }
    const uint16_t* Blue() const { return indexes_.get() + 2 * count_; }

    // The levels of one channel as the renderers use them: white raised and
    // the scale of DisplayScale4095.
    struct TLevels
    {
        float Black = 0.0f;
        float White = 0.0f;
        float Scale = 0.0f;
    };

private:
    std::unique_ptr<uint16_t[]> indexes_;
    int64_t count_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    const float* planes_[3] = {nullptr, nullptr, nullptr};
    float given_[6] = {};
    TLevels channels_[3];
    // The columns held per row: Lo > Hi for none.
    std::unique_ptr<int32_t[]> lo_;
    std::unique_ptr<int32_t[]> hi_;
};

// The three tables of a render through the indexes (red, green, blue), each
// with the entries kBelow (0) and kAbove (255) after its 4096.
struct TIndexTables
{
    explicit TIndexTables(const TColorRowLevels& levels);
    uint8_t Red[4098];
    uint8_t Green[4098];
    uint8_t Blue[4098];
};

// Pixels X0 .. X1 of row Y as display pixels 0x00RRGGBB at Dest (pixel X0),
// their indexes taken first where they are not yet held.
void RenderIndexedRow(TColorRowIndexes& indexes, const TIndexTables& tables, int32_t y, int32_t x0,
                      int32_t x1, uint32_t* dest);

} // namespace ov
