#pragma once

#include "base/image/TMaskRect.h"
#include "vcl/TRect.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

namespace vcl {
class TBitmap;
}
class TAImage;
class TBWImage;

// The selection of a document image: one 16-bit weight per pixel, 0 = not
// selected, 65535 = fully selected, values in between for soft edges. The
// values exist only while something is selected; a mask without values stands
// for the whole image. Filters mix their result with the source by
// value / 65535; counting, statistics and outlines take a pixel as selected
// from 32768 on.
//
// Values lie row after row, row 0 first: pixel (x, y) is element
// x + y * Width(). The block holds Count() * 2 + 64 bytes and Data() is its
// start rounded up to 16 bytes, so at least 49 spare bytes follow the last
// value (Fill writes into them).
//
// Reads outside the mask, and reads of a mask without values, give 0; writes
// there do nothing. Operations that need values do nothing without them; a
// source mask without values reads as all 0, and a copy of it has no values.
//
//   mask.SetSize(width, height);       // with its image, no values yet
//   ...
//   mask.SaveToUndo();                 // keep the old selection
//   mask.Allocate();                   // all 0 when there were no values
//   mask.Fill(0);
//   ... paint the new shape ...
//   mask.AddMask(MaskUndo());          // united with the old selection
//   mask.UpdateBounds();
class TAMask
{
public:
    static constexpr uint16_t kFull = 65535;
    // Values from here on count as selected (the top bit).
    static constexpr uint16_t kSelected = 32768;

    // No values, 0 x 0, the next serial of the process-wide mask counter.
    TAMask();
    // Clears the undo buffer when it holds this mask's state.
    ~TAMask();
    TAMask(const TAMask&) = delete;
    TAMask& operator=(const TAMask&) = delete;

    // Bounding rectangle of the non-zero values, meaningful while BoundsValid.
    TMaskRect Bounds;
    bool BoundsValid = false;
    // Set with Redraw by MarkChanged; carried along by CopyDataTo.
    bool Modified = false;
    // The image window has to redraw the mask outline; see TakeRedraw.
    bool Redraw = false;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int32_t Count() const { return count_; }
    // The first value; null while the mask has no values.
    uint16_t* Data() { return data_; }
    const uint16_t* Data() const { return data_; }
    // Identity for the undo buffer; the document image gives its mask its own
    // serial. 0 never matches the buffer.
    int32_t Serial() const { return serial_; }
    void SetSerial(int32_t serial) { serial_ = serial; }

    // --- Lifetime and storage ---

    // Drops the values (this is how a selection is removed); BoundsValid false.
    void FreeData();
    // A new size drops the values; the same size changes nothing. Negative
    // sides count as 0, and a size whose count does not fit 32 bits gives 0 x 0.
    void SetSize(int32_t w, int32_t h);
    // Creates the values, all 0, when there are none. Raises "Out of memory"
    // when the block cannot be had (the mask then stays without values).
    void Allocate();
    // The mask has values ("active").
    bool IsAllocated() const { return data_ != nullptr; }
    void MarkChanged()
    {
        Modified = true;
        Redraw = true;
    }
    void MarkRedraw() { Redraw = true; }
    // Returns Redraw and clears it.
    bool TakeRedraw()
    {
        const bool redraw = Redraw;
        Redraw = false;
        return redraw;
    }
    bool SameSize(const TAMask& other) const { return width_ == other.width_ && height_ == other.height_; }

    // --- Value access (x = column, y = row) ---

    // The value; 0 outside the mask or without values. Cheap enough for the
    // per-pixel weight of masked plane writes.
    uint16_t GetValue(int32_t x, int32_t y) const
    {
        if (data_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
        return data_[x + static_cast<int64_t>(y) * width_];
    }
    uint16_t GetValueSafe(int32_t x, int32_t y) const { return GetValue(x, y); }
    // X and y clamped into the mask first.
    uint16_t GetClamped(int32_t x, int32_t y) const;
    // Reflected about the edge pixels (which are not repeated): -1 reads 1,
    // Width() reads Width() - 2; what still lies outside reads index 0.
    uint16_t GetMirrored(int32_t x, int32_t y) const;
    // Address of the value; null outside or without values.
    uint16_t* PixelPtr(int32_t x, int32_t y);
    // Stores V inside the mask; leaves BoundsValid alone.
    void SetValue(int32_t x, int32_t y, uint16_t v)
    {
        if (data_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return;
        data_[x + static_cast<int64_t>(y) * width_] = v;
    }
    // Clamps both in place into 0..Width() - 1 and 0..Height() - 1.
    void ClampPoint(int32_t& x, int32_t& y) const;
    // Inside and the value's top bit set.
    bool IsSelected(int32_t x, int32_t y) const { return GetValue(x, y) >= kSelected; }
    // The value at a fractional position, bilinear in fixed point with 7
    // fraction bits; the four neighbours are clamped into the mask at its
    // border. 0 without values.
    int32_t GetBilinear(float x, float y) const;

    // --- Whole-mask operations (nothing without values; all but Shift clear BoundsValid) ---

    void Fill(uint16_t v);
    // Every value becomes 65535 - value.
    void Invert();
    void ReplaceValue(uint16_t oldValue, uint16_t newValue);
    // Same size only: min(value + other, 65535).
    void AddMask(const TAMask& other);
    // Same size only: max(other - value, 0), the argument minus this mask.
    void SubtractMask(const TAMask& other);
    // Same size only: round(value * other / 65535) in 32-bit floating point.
    void MultiplyMask(const TAMask& other);
    void FlipHorizontal();
    void FlipVertical();
    // Content moves by whole pixels: new(x, y) = old(x - dx, y - dy), 0 where
    // that lies outside. The bounding rectangle moves along, clamped into the
    // mask; BoundsValid stays as it was.
    void Shift(int32_t dx, int32_t dy);

    // --- Bounds ---

    // Index of the first non-zero value among all but the last; Count() - 1
    // when none of them is set; 0 without values.
    int32_t FirstSetIndex() const;
    // Index of the last non-zero value, 0 when none; without values
    // Count() - 1 (0 when negative).
    int32_t LastSetIndex() const;
    // Recomputes Bounds. Without values: the whole mask, BoundsValid false.
    // With values but none set: Left = Width() div 2, Right = Width() - 1,
    // Bottom = Height() - 1 and Top beyond Bottom (Count() - 1 or Height()).
    void UpdateBounds();
    // UpdateBounds unless BoundsValid.
    void EnsureBounds()
    {
        if (!BoundsValid) UpdateBounds();
    }

    // --- Geometric copies (this mask is the target) ---

    // Same size only: Target gets these values (allocated when needed; freed
    // when this mask has none), Bounds, BoundsValid and Modified.
    void CopyDataTo(TAMask& target) const;
    // Target takes this size, then CopyDataTo.
    void AssignTo(TAMask& target) const;
    // This mask (which must have values) resampled from Other: a plain copy
    // at the same size, else bilinear. BoundsValid false.
    void ResizeFrom(const TAMask& other);
    // This(i, j) = Other(X0 + i, Y0 + j), 0 where Other has no pixel; false
    // when either mask has no values. BoundsValid false.
    bool CopyRegionFrom(const TAMask& other, int32_t x0, int32_t y0);
    // Other is this mask transposed in size. With Sense (rows counted upwards)
    // a quarter turn counter-clockwise, without it clockwise. Bounds are left
    // to the caller.
    void Rotate90From(const TAMask& other, bool sense);
    // This mask from Other turned by AngleDeg about (Cx, Cy) of Other;
    // bilinear. Bounds are left to the caller.
    void RotateFrom(const TAMask& other, float cx, float cy, float angleDeg);
    // This mask, at its own size, from Image's main plane: the pixel values
    // (bilinear when the sizes differ) rounded into 0..65535 (imaging/Resize.cpp).
    // Nothing without values.
    void ResampleFrom(const TAImage& image);

    // --- Undo buffer (the process-wide MaskUndo) ---

    // The buffer holds this mask's state: Serial() is not 0 and equals the buffer's.
    bool InUndoBuffer() const;
    // With values: the buffer becomes a copy of this mask under this serial;
    // without values the buffer keeps what it held.
    void SaveToUndo() const;
    // Takes the buffer's values back when it holds this mask's state at this size.
    void RestoreFromUndo();
    // Exchanges values, Bounds and BoundsValid with the buffer when it holds
    // this mask's state and both have values of this size.
    void SwapWithUndo();

    // --- Edge queries for outlines and spot tools ---

    // Not on the outer frame, value below 32768 and at least 3 of the 8
    // neighbours selected.
    bool IsEdgePixel(int32_t x, int32_t y) const;
    // The edge pixels of Bounds grown by one pixel, in row order, into Xs and
    // Ys, which both hold N entries. The count stops at N - 1 and later finds
    // overwrite the last slot; N < 1 stores nothing and gives 0.
    int32_t CollectEdgePixels(int32_t* xs, int32_t* ys, int32_t n) const;
    // 0 for a value of 0; else 1 (left neighbour 0) + 2 (right) + 8 (row
    // y - 1) + 4 (row y + 1). Neighbours outside count as 0.
    int32_t BorderFlags(int32_t x, int32_t y) const;

    // --- Painting and selection by value (MaskPainting.cpp) ---
    // Shapes are written through single values: nothing is allocated, and
    // whatever falls outside the mask (or a mask without values) is left out.

    // The rectangle (X1, Y1)..(X2, Y2), corners in either order, or with
    // Ellipse the ellipse inscribed in it, filled with V. Clears BoundsValid.
    void FillEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t v, bool ellipse);
    // A one-pixel Bresenham line with V.
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t v);
    // Lines between consecutive points; for N > 2 also back to the first.
    void DrawPolyline(const TPoint* points, int32_t n, uint16_t v);
    // The outline always, then for N >= 3 the inside by the even-odd rule.
    void FillPolygon(const TPoint* points, int32_t n, uint16_t v);
    // The 4-connected region of values equal to the one at (X, Y) becomes V.
    void FloodFill(int32_t x, int32_t y, uint16_t v);
    // A disc of radius R about (Cx, Cy) whose weight falls linearly to 0 over
    // its outer W pixels; its values replace the old ones. Clears BoundsValid.
    void FillCircleSoft(double cx, double cy, double r, double w);
    // Every value: Mark where |Value - pixel| <= Tol, else 0. Nothing unless
    // the mask has values and the plane's size.
    void SelectByValue(const TBWImage& plane, float value, float tol, uint16_t mark);
    // Mark where each channel lies within Tol of (R0, G0, B0), else 0.
    void SelectByColor(const TBWImage& red, const TBWImage& green, const TBWImage& blue, float r0, float g0,
                       float b0, float tol, uint16_t mark);

    // Display bitmaps: 32-bit, the mask's size, mask row r on
    // Bitmap.RowFromBottom(r); anything else (or no values) draws nothing.

    // Shades what lies outside the selection: an 8-pixel grey checkerboard
    // with Checker, else a dark red tint of the picture, mixed in by the
    // weight; fully selected pixels (from 65280) are left alone.
    void DrawOverBitmap(vcl::TBitmap& bitmap, bool checker) const;
    // Source where the mask is 0, Bitmap where it is full, mixed in between.
    void DrawOverBitmap2(vcl::TBitmap& bitmap, const vcl::TBitmap& source) const;
    // The mask as grey (red raised by the pixel's top byte); false when
    // nothing was drawn.
    bool DrawGreyToBitmap(vcl::TBitmap& bitmap) const;
    // V wherever the bitmap pixel's top byte is 204.
    void SetFromBitmapMarks(const vcl::TBitmap& bitmap, uint16_t v);

    // --- Smoothing, threshold and erosion/dilation (MaskSmoothing.cpp) ---

    // This mask Gauss-smoothed into Target (which may be this mask): direct
    // up to Sigma 6, on half-resolution lines above. Rows and columns that
    // are all 0 stay 0. Raises "Mask Gauss Size" when Target has another
    // size; nothing unless both have values.
    void GaussSmooth(TAMask& target, double sigma) const;
    void GaussSmall(TAMask& target, double sigma) const;
    void GaussLarge(TAMask& target, double sigma) const;
    // L = round(Level * 65535): when 0 < L < 65535 every value up to L
    // becomes 0.
    void Threshold(double level);
    // The minimum (Erode) or maximum of this mask over the disc of
    // Size div 2 about (X, Y); pixels of the disc outside the mask are left
    // out. Sizes outside 2..99 give the value itself.
    uint16_t ErodeDilatePixel(int32_t x, int32_t y, int32_t size, bool erode) const;

    // --- PNG file (imagefiles/PngImageFiles.cpp) ---

    // The mask as a grey PNG of depth 8 (values / 256) or 16, without a text
    // chunk; the PNG's top row is the mask's last row. Compressed fast with
    // option FastSavePNG. False for another depth, without memory, without
    // libdeflate or when the file cannot be written (an older file then stays).
    bool SavePNG(const std::string& fileName, int32_t depth) const;

private:
    friend TAMask& MaskUndo();
    struct NoSerial
    {
    };
    // The undo buffer's own mask: serial 0 and no counter use.
    explicit TAMask(NoSerial) {}

    // Requests the block for Count() values, contents undefined.
    void AllocateBlock();
    // Every value (and the spare pairs Fill promises) = V; flags untouched.
    void FillValues(uint16_t v);
    // new(x, y) = old(x - dx, y - dy) in place, 0 where outside.
    void MoveValues(int64_t dx, int64_t dy);

    std::unique_ptr<uint8_t[]> block_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t count_ = 0;
    int32_t serial_ = 0;
    uint16_t* data_ = nullptr;
};

// The blend weight of a mask value: Value * (1 / 65535), the constant and the
// product in float, as filters and the mask tools take it.
inline float MaskWeight(uint16_t value)
{
    return static_cast<float>(value) * (1.0f / 65535.0f);
}

// Result mixed with Unfiltered by the weight of mask value Value:
// result * w + unfiltered * (1 - w). 0 gives Unfiltered, 65535 Result.
inline float MaskMix(float result, float unfiltered, uint16_t value)
{
    const float w = MaskWeight(value);
    return result * w + unfiltered * (1.0f - w);
}

} // namespace ov
