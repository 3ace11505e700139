/*
 * Fills one mask from another by plain copy, bilinear resampling, cutting out a region or turning.
 * CopyDataTo and AssignTo write to their argument and allocate its values when needed; the other
 * methods write to this mask and do nothing unless it already has values. A turn of a mask onto
 * itself goes through a temporary copy. The turns leave BoundsValid as it was, so the caller must
 * run UpdateBounds: EnsureBounds would keep an old rectangle still marked valid.
 */
#include "base/image/TAMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace ov {

void TAMask::CopyDataTo(TAMask& target) const
{
    if (&target == this || !SameSize(target)) return;
    if (data_ == nullptr) {
        // The copy of "nothing selected" selects nothing either.
        target.FreeData();
    } else {
        // The block is not zeroed, since the copy overwrites all Count() values. If allocation
        // throws, the target's Bounds and flags are still untouched.
        if (target.data_ == nullptr) target.AllocateBlock();
        std::memcpy(target.data_, data_, static_cast<size_t>(count_) * sizeof(uint16_t));
    }
    target.Bounds = Bounds;
    target.BoundsValid = BoundsValid;
    target.Modified = Modified;
}

void TAMask::AssignTo(TAMask& target) const
{
    if (&target == this) return;
    // CopyDataTo ignores a target of another size, so the size is set first; a target already of
    // this size keeps its block.
    target.SetSize(width_, height_);
    CopyDataTo(target);
}

void TAMask::ResizeFrom(const TAMask& other)
{
    if (data_ == nullptr) return;
    if (other.data_ == nullptr) {
        FillValues(0);
    } else if (SameSize(other)) {
        other.CopyDataTo(*this);
    } else {
        // Index 0 maps to index 0. From 50 to 100 columns rx is 0.5, so column 99 reads position
        // 49.5, whose right neighbour 50 is clamped to 49.
        const float rx = static_cast<float>(other.width_) / static_cast<float>(width_);
        const float ry = static_cast<float>(other.height_) / static_cast<float>(height_);
        for (int32_t i = 0; i < height_; ++i) {
            uint16_t* row = data_ + static_cast<int64_t>(i) * width_;
            const float sy = static_cast<float>(i) * ry;
            for (int32_t j = 0; j < width_; ++j)
                row[j] = static_cast<uint16_t>(other.GetBilinear(static_cast<float>(j) * rx, sy));
        }
    }
    BoundsValid = false;
}

bool TAMask::CopyRegionFrom(const TAMask& other, int32_t x0, int32_t y0)
{
    if (data_ == nullptr || other.data_ == nullptr) return false;
    if (&other == this) {
        MoveValues(-static_cast<int64_t>(x0), -static_cast<int64_t>(y0));
    } else {
        // Target columns i whose source column x0 + i lies inside the source.
        const int64_t i0 = std::clamp<int64_t>(-static_cast<int64_t>(x0), 0, width_);
        // The lower limit i0 makes a miss an empty range, not a negative one. With x0 = -3, a
        // source 10 wide and a target 20 wide, i0 is 3 and i1 is 13: columns 3 to 12 take source
        // columns 0 to 9, the rest become 0.
        const int64_t i1 = std::clamp<int64_t>(static_cast<int64_t>(other.width_) - x0, i0, width_);
        for (int64_t j = 0; j < height_; ++j) {
            uint16_t* row = data_ + j * width_;
            const int64_t sy = y0 + j;
            if (sy < 0 || sy >= other.height_ || i0 >= i1) {
                std::fill_n(row, width_, uint16_t{0});
                continue;
            }
            std::memcpy(row + i0, other.data_ + sy * other.width_ + x0 + i0,
                        static_cast<size_t>(i1 - i0) * sizeof(uint16_t));
            std::fill(row, row + i0, uint16_t{0});
            std::fill(row + i1, row + width_, uint16_t{0});
        }
    }
    BoundsValid = false;
    return true;
}

void TAMask::Rotate90From(const TAMask& other, bool sense)
{
    if (data_ == nullptr || other.width_ != height_ || other.height_ != width_) return;
    if (other.data_ == nullptr) {
        FillValues(0);
        return;
    }
    if (&other == this) {
        // Turning in place would overwrite values before they are read.
        TAMask source;
        AssignTo(source);
        Rotate90From(source, sense);
        return;
    }
    const int64_t w = width_;
    const int64_t h = height_;
    // Tiles keep the transposed writes within a few cache lines.
    constexpr int64_t kTile = 64;
    for (int64_t kb = 0; kb < h; kb += kTile) {
        const int64_t kEnd = std::min(kb + kTile, h);
        for (int64_t lb = 0; lb < w; lb += kTile) {
            const int64_t lEnd = std::min(lb + kTile, w);
            for (int64_t l = lb; l < lEnd; ++l) {
                const uint16_t* src = other.data_ + l * h;
                // Source column k of row l goes to row k, column w - 1 - l with Sense, else to row
                // h - 1 - k, column l. For a source 3 wide and 2 high, pixel (0, 0) lands on (1,
                // 0) or on (0, 2).
                if (sense) {
                    for (int64_t k = kb; k < kEnd; ++k)
                        data_[k * w + (w - 1 - l)] = src[k];
                } else {
                    for (int64_t k = kb; k < kEnd; ++k)
                        data_[(h - 1 - k) * w + l] = src[k];
                }
            }
        }
    }
}

void TAMask::RotateFrom(const TAMask& other, float cx, float cy, float angleDeg)
{
    if (data_ == nullptr) return;
    if (other.data_ == nullptr) {
        FillValues(0);
        return;
    }
    if (&other == this) {
        TAMask source;
        AssignTo(source);
        RotateFrom(source, cx, cy, angleDeg);
        return;
    }
    const float a = angleDeg * std::numbers::pi_v<float> / 180.0f;
    const float s = std::sin(a);
    const float c = std::cos(a);
    const bool sameSize = SameSize(other);
    // At equal sizes (cx, cy) stays where it is; otherwise it lands in the middle of this mask.
    const float fx = sameSize ? cx : static_cast<float>(width_ - 1) / 2.0f;
    const float fy = sameSize ? cy : static_cast<float>(height_ - 1) / 2.0f;
    for (int32_t i = 0; i < height_; ++i) {
        uint16_t* row = data_ + static_cast<int64_t>(i) * width_;
        const float dy = static_cast<float>(i) - fy;
        for (int32_t j = 0; j < width_; ++j) {
            const float dx = static_cast<float>(j) - fx;
            // Works backwards from each target pixel to its source position, so no target pixel is
            // left unwritten. Positions outside the source read the nearest border values, not 0.
            row[j] = static_cast<uint16_t>(other.GetBilinear(c * dx + s * dy + cx, -s * dx + c * dy + cy));
        }
    }
}

} // namespace ov
