/*
 * Changes all values of a mask in place: filling, inverting, combining with a second mask,
 * mirroring and moving. Combining needs equal sizes and otherwise does nothing; a second mask
 * without values counts as all 0. The operations that rewrite values clear BoundsValid, so the
 * rectangle is recomputed on the next EnsureBounds. Shift instead moves the rectangle itself and
 * leaves the flag alone.
 */
#include "base/image/TAMask.h"

#include "vcl/Rounding.h"

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

int32_t ClampMoved(int32_t value, int32_t delta, int32_t hi)
{
    // The sum is taken in 64 bits because value + delta may overflow 32. With hi = 99, 90 moved by
    // 20 gives 99.
    const int64_t moved = static_cast<int64_t>(value) + delta;
    if (moved > hi) return hi;
    if (moved < 0) return 0;
    return static_cast<int32_t>(moved);
}

} // namespace

void TAMask::Fill(uint16_t v)
{
    if (data_ == nullptr) return;
    FillValues(v);
    BoundsValid = false;
}

void TAMask::Invert()
{
    if (data_ == nullptr) return;
    // 32767 becomes 32768 and back, so each pixel changes sides at kSelected.
    for (int64_t i = 0; i < count_; ++i)
        data_[i] = static_cast<uint16_t>(kFull - data_[i]);
    BoundsValid = false;
}

void TAMask::ReplaceValue(uint16_t oldValue, uint16_t newValue)
{
    if (data_ == nullptr) return;
    std::replace(data_, data_ + count_, oldValue, newValue);
    BoundsValid = false;
}

void TAMask::AddMask(const TAMask& other)
{
    if (data_ == nullptr || !SameSize(other)) return;
    // A source without values reads as all 0 and adds nothing.
    if (other.data_ != nullptr) {
        const uint16_t* src = other.data_;
        // The sum is formed in int, so 40000 + 30000 gives 70000 and is cut to 65535 instead of
        // wrapping.
        for (int64_t i = 0; i < count_; ++i)
            data_[i] = static_cast<uint16_t>(std::min<int32_t>(data_[i] + src[i], kFull));
    }
    BoundsValid = false;
}

void TAMask::SubtractMask(const TAMask& other)
{
    if (data_ == nullptr || !SameSize(other)) return;
    if (other.data_ == nullptr) {
        FillValues(0);
    } else {
        // This mask is what gets taken away: 20000 here and 50000 in other leave 30000, the
        // reverse leaves 0.
        const uint16_t* src = other.data_;
        for (int64_t i = 0; i < count_; ++i)
            data_[i] = static_cast<uint16_t>(std::max<int32_t>(src[i] - data_[i], 0));
    }
    BoundsValid = false;
}

void TAMask::MultiplyMask(const TAMask& other)
{
    if (data_ == nullptr || !SameSize(other)) return;
    if (other.data_ == nullptr) {
        FillValues(0);
    } else {
        const uint16_t* src = other.data_;
        constexpr float kScale = 1.0f / 65535.0f;
        for (int64_t i = 0; i < count_; ++i) {
            // Two half weights give a quarter: 32768 * 32768 / 65535 is about 16384.25, stored as
            // 16384.
            const float product = static_cast<float>(data_[i]) * static_cast<float>(src[i]) * kScale;
            data_[i] = static_cast<uint16_t>(std::min(RoundClamped(product), static_cast<int32_t>(kFull)));
        }
    }
    BoundsValid = false;
}

void TAMask::FlipHorizontal()
{
    if (data_ == nullptr) return;
    for (int64_t y = 0; y < height_; ++y) {
        uint16_t* row = data_ + y * width_;
        std::reverse(row, row + width_);
    }
    BoundsValid = false;
}

void TAMask::FlipVertical()
{
    if (data_ == nullptr) return;
    // With an odd height the middle row stays: of 5 rows, 0 swaps with 4 and 1 with 3.
    for (int64_t y = 0; y < height_ / 2; ++y) {
        uint16_t* low = data_ + y * width_;
        uint16_t* high = data_ + (height_ - 1 - y) * static_cast<int64_t>(width_);
        std::swap_ranges(low, low + width_, high);
    }
    BoundsValid = false;
}

void TAMask::Shift(int32_t dx, int32_t dy)
{
    if (data_ == nullptr) return;
    // The rectangle of an empty selection stays empty.
    if (Bounds.Top <= Bounds.Bottom) {
        Bounds.Left = ClampMoved(Bounds.Left, dx, width_ - 1);
        Bounds.Right = ClampMoved(Bounds.Right, dx, width_ - 1);
        Bounds.Top = ClampMoved(Bounds.Top, dy, height_ - 1);
        Bounds.Bottom = ClampMoved(Bounds.Bottom, dy, height_ - 1);
    }
    MoveValues(dx, dy);
}

void TAMask::MoveValues(int64_t dx, int64_t dy)
{
    const int64_t w = width_;
    const int64_t h = height_;
    // Target columns whose source column x - dx lies inside.
    const int64_t x0 = std::clamp<int64_t>(dx, 0, w);
    // For w = 100, dx = 30 gives columns 30 to 99 and dx = -30 gives 0 to 69. A move by the full
    // width or more leaves x0 >= x1, and the rows are cleared.
    const int64_t x1 = std::clamp<int64_t>(w + dx, 0, w);
    auto moveRow = [&](int64_t y) {
        uint16_t* row = data_ + y * w;
        const int64_t sy = y - dy;
        if (sy < 0 || sy >= h || x0 >= x1) {
            std::fill_n(row, w, uint16_t{0});
            return;
        }
        std::memmove(row + x0, data_ + sy * w + (x0 - dx), static_cast<size_t>(x1 - x0) * sizeof(uint16_t));
        // Clearing must follow the move: with dy = 0 source and target are the same row, and
        // zeroing first would wipe values still to be moved.
        std::fill(row, row + x0, uint16_t{0});
        std::fill(row + x1, row + w, uint16_t{0});
    };
    // Rows are visited so that every source row is read before it is overwritten;
    // within a row memmove takes care of the overlap.
    if (dy > 0) {
        // With dy = 2, row 5 takes row 3 before row 3 itself is replaced by row 1.
        for (int64_t y = h - 1; y >= 0; --y)
            moveRow(y);
    } else {
        for (int64_t y = 0; y < h; ++y)
            moveRow(y);
    }
}

} // namespace ov
